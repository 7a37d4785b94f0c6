// The jump mini-game: its button and timers, the wizard's jumps and the
// fireball pairs.
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "events/EventSupport.h"
#include "events/MiniGameRules.h"
#include "platform/core/Values.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/GameHelper.h"

using namespace engine;
using namespace events;

namespace {

// Runs the jump mini-game. SetSchedulerW starts the timers, and one of them opens the game after
// 1.5 s by setting the flag that JumpJump waits for. Each tap lifts the wizard, and JumpDone then
// brings him back to the ground, while MakeUndeadW keeps sending pairs of fireballs from the
// right. The wizard's actions are replaced as a whole on each tap.
Animation* WizardWalk(float delay) {
    Animation* a = Animation::create();
    records::Helper()->WizardAniWalk(a);
    a->setDelayPerUnit(delay);
    return a;
}

}  // namespace

void Game::CreateMiniWoManBattleBtn() {
    pJumpBtn = Commons::CreateImageMenuItem("Jump_btn.png", "Jump_btn_t.png", this, &Game::JumpJump);
    pJumpBtn->setAnchorPoint(Vec2(0, 0));
    pJumpBtn->setPosition(Vec2(197 - pJumpBtn->getContentSize().width / 2, 152));
    pJumpBtn->setOpacity(0);
    pJumpBtn->runAction(FadeIn::create(2.0f));
    events::AddMiniGameControls(this, {pJumpBtn});
}

void Game::SetSchedulerW() {
    schedule(&Game::updateGame);
    schedule(&Game::GameControll, 1.0f);
    schedule(&Game::MakeUndeadW, 1.3f);
    scheduleOnce(&Game::Start_mini_game_flag, 1.5f);
}

void Game::JumpJump(RefObject*) {
    if (!bMiniStarted || bBattleOver || !pWizard) return;
    // Stopping everything also cancels a fall or a pending JumpDone, so a tap in mid-air climbs on
    // from the current height.
    pWizard->stopAllActions();
    pWizard->runAction(Animate::create(WizardWalk(0.1f)));
    // Limits the climb: a tap at 328 lifts him to 358, but at 470 or higher it pushes him down by
    // 10 instead.
    const Vec2 by = pWizard->getPositionY() >= 470 ? Vec2(0, -10) : Vec2(0, 30);
    pWizard->runAction(Sequence::create({EaseOut::create(NudgeBy::create(0.2f, by), 2.0f),
                                         CallFuncN::create([this](Node* n) { JumpDone(n); })}));
}

void Game::JumpDone(Node*) {
    if (!pWizard) return;
    // The fall goes to a fixed point, so he lands at 328 however many taps came before.
    pWizard->runAction(EaseIn::create(NudgeTo::create(0.5f, Vec2(50, 328)), 2.0f));
    pWizard->runAction(RepeatForever::create(Animate::create(WizardWalk(0.2f))));
}

void Game::MakeUndeadW(float) {
    PlayEffect("fireball.mp3");
    const float flight = JumpFlightTime(pLogic->nTick);
    const float y1 = 328.0f + static_cast<float>(Commons::GetRandom(true, 50));
    // The two fireballs fly 150 apart. If no item is available for one of them, the other is still
    // tried.
    for (float y : {y1, y1 + 150}) {
        UndeadItem* u = pLogic->GetUndead(UNDEAD_FIREBALL, false);
        if (!u) continue;
        Sprite* s = Commons::CreateSprite("FireBall1.png");
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(Vec2(394, y));
        s->runAction(FramesForever({"FireBall1.png", "FireBall2.png"}, 0.1f));
        const Size fs = s->getContentSize();
        Puff(s, Vec2(fs.width / 2, fs.height / 2), 0, 1, "GroundBoiling.plist", 0.5f);
        arUndead->addObject(u);
        addChild(s, 4, u->nID + kTagUndeadBase);
        // The speed factor covers the wait as well as the flight: at 2 the 1 s wait lasts 0.5 s.
        // The target of minus its own width takes the fireball fully past the left edge.
        Speed* fly = Speed::create(
            Sequence::create({DelayTime::create(1.0f), NudgeTo::create(flight, Vec2(-fs.width, y)),
                              CallFuncN::create([this](Node* n) { ObjctMoveFinished(n); })}),
            pLogic->fSpeed);
        fly->setTag(SpeedActionTag);
        s->runAction(fly);
    }
}
