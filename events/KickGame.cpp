// The kick mini-game: its buttons, score label and timers, the two kicks
// with their stun, and the walkers from both sides.
#include "battle/Game.h"
#include "battle/GameFight.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "events/EventSupport.h"
#include "events/MiniGameRules.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Values.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/rules/RecordAccess.h"

using namespace engine;
using namespace events;

namespace {

// The long-attack frames of a knight form, 0.1 s a frame (0.4 s for form 8).
FiniteTimeAction* KickFrames(int form) {
    std::vector<std::string> f;
    const std::string p = "F" + Commons::IntToString(form) + "_man_longatk_";
    switch (form) {
        case 1:
            f = {p + "1.png", p + "3.png"};
            break;
        case 2:
        case 4:
        case 5:
            f = FrameRange(p, 1, 3, ".png");
            break;
        case 3:
            f = FrameRange(p, 1, 4, ".png");
            break;
        case 6:
        case 7:
        case 8:
            f = FrameRange(p, 1, 2, ".png");
            break;
        // A form outside 1 to 8 is drawn with the pictures of form 1, so the list is never empty.
        default:
            f = {"F1_man_longatk_1.png", "F1_man_longatk_2.png"};
            break;
    }
    return FramesOnce(f, form == 8 ? 0.4f : 0.1f);
}

std::vector<std::string> WalkFrames() {
    using gameshared::KnightWalkFrame;
    return {KnightWalkFrame(1), KnightWalkFrame(2), KnightWalkFrame(3), KnightWalkFrame(2)};
}

// The two moves cancel out, so the endless bobbing does not make the knight drift.
Action* KnightBob() {
    return RepeatForever::create(
        Sequence::create({EaseIn::create(NudgeBy::create(0.3f, Vec2(0, 10)), 3.0f),
                          EaseOut::create(NudgeBy::create(0.3f, Vec2(0, -10)), 3.0f)}));
}

// Puts the knight back in the centre and stops all his actions. The kicks move him by relative
// steps, so one cut off halfway would otherwise leave him off-centre. He stands still afterwards
// until the caller starts a new action.
void KnightHome(Game* g) {
    if (!g->pKnight) return;
    g->pKnight->stopAllActions();
    g->pKnight->setPosition(Vec2(197 - g->pKnight->getContentSize().width / 2, 328));
}

// Either button may be missing, so each is checked on its own.
void SetKickButtons(Game* g, bool visible) {
    if (g->pLeftKickBtn) g->pLeftKickBtn->setVisible(visible);
    if (g->pRightKickBtn) g->pRightKickBtn->setVisible(visible);
}

}  // namespace

void Game::CreateMiniManBattleBtn() {
    pLeftKickBtn =
        Commons::CreateImageMenuItem("Left_Atk_Bt.png", "Left_Atk_Bt_t.png", this, &Game::LeftKick);
    pLeftKickBtn->setAnchorPoint(Vec2(0, 0));
    pLeftKickBtn->setPosition(Vec2(40, 142));
    pRightKickBtn =
        Commons::CreateImageMenuItem("Right_Atk_Bt.png", "Right_Atk_Bt_t.png", this, &Game::RightKick);
    pRightKickBtn->setAnchorPoint(Vec2(0, 0));
    // Mirrors the left button: its right edge is 40 from the 394 edge, so a button 80 wide sits at
    // x = 274.
    pRightKickBtn->setPosition(Vec2(394 - pRightKickBtn->getContentSize().width - 40, 142));
    for (MenuItem* b : {pLeftKickBtn, pRightKickBtn}) {
        b->setOpacity(0);
        b->runAction(FadeIn::create(2.0f));
    }
    events::AddMiniGameControls(this, {pLeftKickBtn, pRightKickBtn});
}

void Game::CreateSucessCounter() {
    pScoreLabel = Commons::CreateTextLabel(Commons::IntToString(pLogic->nMiniScore),
                                           Commons::GetFontName(Commons::FontKey::Second), 40);
    pScoreLabel->setAnchorPoint(Vec2(0, 0));
    // Centres the label for the text it has now. With its anchor at the left corner, a longer
    // score set later would grow to the right unless it is placed again.
    pScoreLabel->setPosition(Vec2(197 - pScoreLabel->getContentSize().width / 2, 600));
    addChild(pScoreLabel, 8);
}

void Game::SetSchedulerM() {
    schedule(&Game::updateGame);
    schedule(&Game::GameControll, 1.0f);
    // Walkers come every second from the first second on, while kicks are only accepted once the
    // flag is set at 1.5 s.
    schedule(&Game::MakeUndeadM, 1.0f);
    scheduleOnce(&Game::Start_mini_game_flag, 1.5f);
}

// Opens both mini-games, since the jump game schedules it too. The helper's bMiniWoMan decides
// which buttons are shown.
void Game::Start_mini_game_flag(float) {
    bMiniStarted = true;
    if (records::Helper()->bMiniWoMan) {
        if (pJumpBtn) pJumpBtn->setVisible(true);
    } else {
        SetKickButtons(this, true);
    }
}

void Game::LeftKick(RefObject*) {
    // A kick is refused before the start, while the same side is still kicking and during a stun.
    // A kick to the other side does not block it.
    if (!bMiniStarted || pLogic->bLeftKick || bKickStun) return;
    PlayEffect("short_atk.mp3");
    pLogic->bLeftKick = true;
    if (!pKnight) return;
    // Has to come before the new actions, because it stops all the knight's actions. It also makes
    // the lunge start from the centre.
    KnightHome(this);
    pKnight->setFlipX(true);
    pKnight->runAction(KnightBob());
    pKnight->runAction(KickFrames(records::KnightFormStored()));
    pKnight->runAction(
        Sequence::create({NudgeBy::create(0.2f, Vec2(-40, 0)), NudgeBy::create(0.2f, Vec2(40, 0))}));
    // The lunge takes 0.2 s out and 0.2 s back, so the kick is judged just as he returns.
    scheduleOnce(&Game::ReleaseLeftKick, 0.4f);
}

void Game::RightKick(RefObject*) {
    if (!bMiniStarted || pLogic->bRightKick || bKickStun) return;
    PlayEffect("short_atk.mp3");
    pLogic->bRightKick = true;
    if (!pKnight) return;
    KnightHome(this);
    pKnight->setFlipX(false);
    pKnight->runAction(KnightBob());
    pKnight->runAction(KickFrames(records::KnightFormStored()));
    pKnight->runAction(
        Sequence::create({NudgeBy::create(0.2f, Vec2(40, 0)), NudgeBy::create(0.2f, Vec2(-40, 0))}));
    scheduleOnce(&Game::ReleaseRightKick, 0.4f);
}

// Decides the kick by bLeftHit. After a hit the side is free again at once, and the hit flag is
// cleared so that the next kick must score for itself. After a miss bLeftKick stays set through
// the stun, so the side is locked for 0.4 + 0.7 = 1.1 s from the tap.
void Game::ReleaseLeftKick(float) {
    if (pLogic->bLeftHit) {
        pLogic->bLeftKick = false;
        KnightHome(this);
        // KnightHome has just stopped the bobbing, so it is started again here.
        if (pKnight) pKnight->runAction(KnightBob());
        pLogic->bLeftHit = false;
    } else {
        bKickStun = true;
        NoLeftKick(0);
    }
}

void Game::ReleaseRightKick(float) {
    if (pLogic->bRightHit) {
        pLogic->bRightKick = false;
        KnightHome(this);
        if (pKnight) pKnight->runAction(KnightBob());
        pLogic->bRightHit = false;
    } else {
        bKickStun = true;
        NoRightKick(0);
    }
}

// Starts the stun after a missed left kick: it shows the mark, hides both buttons and sets the
// timer that ends it. The float is there for the timer signature and is not used, which is why the
// direct call passes 0.
void Game::NoLeftKick(float) {
    if (pStunMark) pStunMark->setVisible(true);
    KnightHome(this);
    SetKickButtons(this, false);
    scheduleOnce(&Game::NoReleaseLeftKick, 0.7f);
}

void Game::NoRightKick(float) {
    if (pStunMark) pStunMark->setVisible(true);
    KnightHome(this);
    SetKickButtons(this, false);
    scheduleOnce(&Game::NoReleaseRightKick, 0.7f);
}

namespace {

// The shared end of both stuns. The walk must start after KnightHome, which would stop it again.
// The caller clears its own side's kick flag first.
void EndStun(Game* g) {
    SetKickButtons(g, true);
    if (g->pStunMark) g->pStunMark->setVisible(false);
    KnightHome(g);
    if (g->pKnight) g->pKnight->runAction(FramesForever(WalkFrames(), 0.1f));
    g->bKickStun = false;
}

}  // namespace

void Game::NoReleaseLeftKick(float) {
    pLogic->bLeftKick = false;
    EndStun(this);
}

void Game::NoReleaseRightKick(float) {
    pLogic->bRightKick = false;
    EndStun(this);
}

void Game::MakeUndeadM(float) {
    const int c = pLogic->nTick;
    std::vector<KickWalker> walkers;
    // Up to and including tick kKickScriptEnd the walkers follow the fixed script for that tick.
    // Later ones are drawn at random, with the clock and the random source passed in so that the
    // rules need neither.
    if (c > kKickScriptEnd) {
        walkers = KickRandomWalkers([](int n) { return KickDraw(WallClock::now(), Random::next(), n); });
    } else {
        walkers = KickScript(c);
    }
    for (const KickWalker& w : walkers) MakeManMiniUndead(w.side, w.targetX);
}

void Game::MakeManMiniUndead(int side, int targetX) {
    engine::Log("MAKE UNDEAD");
    UndeadItem* u = pLogic->GetUndead(UNDEAD_PHASE_SMALL, false);
    // Without a free item no walker appears this time, and nothing has been built yet that would
    // need undoing.
    if (!u) return;
    Sprite* s = Commons::CreateSprite(u->strName + "_01.png");
    s->setAnchorPoint(Vec2(0, 0));
    const float w = s->getContentSize().width;
    const bool left = side == kKickSideLeft;
    // Remembered for CheckSide, which lets a kick reach only walkers from its own side.
    u->bFromLeft = left;
    s->setFlipX(left);
    // Both start out of view: a walker 60 wide begins at x = -60 on the left or at 454 on the
    // right.
    s->setPosition(Vec2(left ? -w : 394 + w, 328));
    const std::string& p = u->strName;
    s->runAction(FramesForever({p + "_01.png", p + "_02.png", p + "_03.png", p + "_02.png"}, 0.1f));
    arUndead->addObject(u);
    addChild(s, 4, u->nID + kTagUndeadBase);
    // The walk time depends on the current tick, and the speed factor then scales the whole
    // sequence. The finish callback runs only if the walker reaches its target x.
    Speed* walk = Speed::create(
        Sequence::create(
            {NudgeTo::create(KickWalkTime(pLogic->nTick), Vec2(static_cast<float>(targetX), 328)),
             CallFuncN::create([this](Node* n) { ObjctMoveFinished(n); })}),
        pLogic->fSpeed);
    walk->setTag(SpeedActionTag);
    s->runAction(walk);
}

namespace {

// The alternative kick test: the knight's box moved 30 to the side.
void CheckSide(Game* g, bool left) {
    GameLogicManager* l = g->pLogic;
    (left ? l->bLeftHit : l->bRightHit) = false;
    if (!g->pKnight) return;
    Rect box = g->pKnight->boundingBox();
    // Moves the whole box without widening it: one from 170 to 224 becomes 140 to 194 for a left
    // kick.
    box.origin.x += left ? -30 : 30;
    for (UndeadItem* u : Enemies(g)) {
        Sprite* s = EnemySprite(g, u);
        // Skips enemies without a sprite, those no longer active and those from the other side.
        // The loop goes on after a match, so one check can strike several walkers.
        if (!s || !u->bActive || u->bFromLeft != left) continue;
        if (!box.intersectsRect(s->boundingBox())) continue;
        fight::KickWalker(g, u, s);
    }
}

}  // namespace

void Game::LeftCheck() {
    CheckSide(this, true);
}
void Game::RightCheck() {
    CheckSide(this, false);
}

void Game::PuckSound(float) {
    PlayEffect("me_down.mp3");
}

void Game::ShowMiniManGameResult() {}
