// Seam bodies of the events that are not built yet.
#include "battle/Game.h"

// Seam: MDeath, not built yet.
void Game::MDeath() { MCallUndead(false); }

// Seam: MAllDie_PreAction, not built yet.
void Game::MAllDie_PreAction(float) {}

// Seam: MAllDie, not built yet.
void Game::MAllDie(float) {}

// Seam: MBlackHole, not built yet.
void Game::MBlackHole() { MCallUndead(false); }

// Seam: MWatch, not built yet.
void Game::MWatch() { MCallUndead(false); }

// Seam: Release_MWatch, not built yet.
void Game::Release_MWatch(float) {}

// Seam: MUFO, not built yet.
void Game::MUFO(const engine::Vec2&, const engine::Size&) { MCallUndead(false); }

// Seam: Release_MUFO, not built yet.
void Game::Release_MUFO(float) {}

// Seam: MAssassin, not built yet.
void Game::MAssassin() { MCallUndead(false); }

// Seam: MAssDie, not built yet.
void Game::MAssDie(float) {}

// Seam: MGod, not built yet.
void Game::MGod() { MCallUndead(false); }

// Seam: MGodChange, not built yet.
void Game::MGodChange(float) {}

// Seam: MRain, not built yet.
void Game::MRain() { MCallUndead(false); }

// Seam: MTaekwondo, not built yet.
void Game::MTaekwondo() { MCallUndead(false); }

// Seam: MCatDog, not built yet.
void Game::MCatDog() { MCallUndead(false); }

// Seam: MBlackAngel, not built yet.
void Game::MBlackAngel() { MCallUndead(false); }

// Seam: MZombie, not built yet.
void Game::MZombie() { MCallUndead(false); }

// Seam: MMurder, not built yet.
void Game::MMurder() { MCallUndead(false); }

// Seam: MHero, not built yet.
void Game::MHero() { MCallUndead(false); }

// Seam: MDino, not built yet.
void Game::MDino() { MCallUndead(false); }

// Seam: MRobot, not built yet.
void Game::MRobot() { MCallUndead(false); }

// Seam: MLupper, not built yet.
void Game::MLupper() { MCallUndead(false); }

// Seam: MMordwell, not built yet.
void Game::MMordwell() { MCallUndead(false); }

// Seam: MQuimbey, not built yet.
void Game::MQuimbey() { MCallUndead(false); }

// Seam: MSnellow, not built yet.
void Game::MSnellow() { MCallUndead(false); }

// Seam: MVorpley, not built yet.
void Game::MVorpley() { MCallUndead(false); }

// Seam: MTibbler, not built yet.
void Game::MTibbler() { MCallUndead(false); }

// Seam: MPlenwick, not built yet.
void Game::MPlenwick() { MCallUndead(false); }

// Seam: MChevrib, not built yet.
void Game::MChevrib() { MCallUndead(false); }

// Seam: MGrantlow, not built yet.
void Game::MGrantlow() { MCallUndead(false); }

// Seam: MSorvelt, not built yet.
void Game::MSorvelt() { MCallUndead(false); }

// Seam: MCorrimay, not built yet.
void Game::MCorrimay() { MCallUndead(false); }

// Seam: MGlobbern, not built yet.
void Game::MGlobbern() { MCallUndead(false); }

// Seam: MFrellick, not built yet.
void Game::MFrellick() { MCallUndead(false); }

// Seam: MYorrowin, not built yet.
void Game::MYorrowin() { MCallUndead(false); }

// Seam: MWembrow, not built yet.
void Game::MWembrow() { MCallUndead(false); }

// Seam: MPockridge, not built yet.
void Game::MPockridge() { MCallUndead(false); }

// Seam: MKesselby, not built yet.
void Game::MKesselby() { MCallUndead(false); }

// Seam: MRudleck, not built yet.
void Game::MRudleck() { MCallUndead(false); }

// Seam: MOxbarrow, not built yet.
void Game::MOxbarrow() { MCallUndead(false); }

// Seam: MTrondle, not built yet.
void Game::MTrondle() { MCallUndead(false); }

// Seam: MQuaddle, not built yet.
void Game::MQuaddle() { MCallUndead(false); }

// Seam: MVintrel, not built yet.
void Game::MVintrel() { MCallUndead(false); }

// Seam: MPlovett, not built yet.
void Game::MPlovett() { MCallUndead(false); }

// Seam: MHabberly, not built yet.
void Game::MHabberly() { MCallUndead(false); }

// Seam: MNimbrose, not built yet.
void Game::MNimbrose() { MCallUndead(false); }

// Seam: MWobbet, not built yet.
void Game::MWobbet() { MCallUndead(false); }

// Seam: MJenkever, not built yet.
void Game::MJenkever() { MCallUndead(false); }

// Seam: MScubbly, not built yet.
void Game::MScubbly(const engine::Vec2&, const engine::Size&) { MCallUndead(false); }

// Seam: LeftKick, not built yet.
void Game::LeftKick(engine::RefObject*) {}

// Seam: RightKick, not built yet.
void Game::RightKick(engine::RefObject*) {}

// Seam: ReleaseLeftKick, not built yet.
void Game::ReleaseLeftKick(float) {}

// Seam: ReleaseRightKick, not built yet.
void Game::ReleaseRightKick(float) {}

// Seam: NoLeftKick, not built yet.
void Game::NoLeftKick(float) {}

// Seam: NoRightKick, not built yet.
void Game::NoRightKick(float) {}

// Seam: NoReleaseLeftKick, not built yet.
void Game::NoReleaseLeftKick(float) {}

// Seam: NoReleaseRightKick, not built yet.
void Game::NoReleaseRightKick(float) {}

// Seam: MakeManMiniUndead, not built yet.
void Game::MakeManMiniUndead(int, int) {}

// Seam: LeftCheck, not built yet.
void Game::LeftCheck() {}

// Seam: RightCheck, not built yet.
void Game::RightCheck() {}

// Seam: PuckSound, not built yet.
void Game::PuckSound(float) {}

// Seam: ShowMiniManGameResult, not built yet.
void Game::ShowMiniManGameResult() {}

// Seam: JumpJump, not built yet.
void Game::JumpJump(engine::RefObject*) {}

// Seam: JumpDone, not built yet.
void Game::JumpDone(engine::Node*) {}
