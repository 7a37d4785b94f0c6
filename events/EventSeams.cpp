// Seam bodies of the events that are not built yet.
#include "battle/Game.h"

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
