// Mass-effect portal events: death, black hole, stopwatch, UFO, assassins,
// god and fire rain, with the speed and size operations they share.
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "events/EventSupport.h"
#include "platform/core/Audio.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"

using namespace engine;
using namespace events;

namespace {

// Here pos is the bottom-left corner, because the anchor is (0, 0). The sprite joins the game's
// children only; it is not put in arAttack, so a caller that wants it to hit enemies must add it
// there, as MBlackHole does with its hole.
Sprite* Plain(Game* g, const std::string& image, const Vec2& pos, int z, int tag = kInvalidTag) {
    Sprite* s = Commons::CreateSprite(image);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(pos);
    g->addChild(s, z, tag);
    return s;
}

// Meant as the last step of a sequence: the node that ran the sequence is handed to
// ObjctMoveFinished once its path is over.
CallFuncN* Remove(Game* g) {
    return CallFuncN::create([g](Node* n) { g->ObjctMoveFinished(n); });
}

// Relies on the order of the type constants: every type up to UNDEAD_BIG passes, and anything
// above it is spared by the death and assassin events.
bool SmallOrBig(const UndeadItem* u) {
    return u->nType <= UNDEAD_BIG;
}

}  // namespace

// Two passes run, the first at once and the second after 2 s. Each kills 1.01 s after its skulls
// appear, at about 1.01 s and 3.01 s, so enemies that arrive between the passes are caught too.
// Once used, it hands over to MPuppy or a big confused enemy.
void Game::MDeath() {
    if (bUsedDeath) {
        if (Commons::GetRandom(false, 2) == 1) return MPuppy();
        return MCallUndead(true);
    }
    bUsedDeath = true;
    MAllDie_PreAction(0);
    scheduleOnce(&Game::MAllDie_PreAction, 2.0f);
    ShowEventGuide(this, KeyText("m_death"));
}

// The skull is a child of the enemy and so follows it. It is fully faded at 0.8 + 0.2 = 1.0 s,
// just before the kill at 1.01 s; change these times together.
void Game::MAllDie_PreAction(float) {
    for (UndeadItem* u : Enemies(this)) {
        Sprite* s = EnemySprite(this, u);
        if (!s || !SmallOrBig(u)) continue;
        Sprite* skull = Commons::CreateSprite("die_icon1.png");
        skull->setAnchorPoint(Vec2(0, 0));
        skull->setPosition(Vec2(s->getContentSize().width / 2 - skull->getContentSize().width / 2,
                                s->getContentSize().height));
        s->addChild(skull, 6);
        skull->runAction(Sequence::create({DelayTime::create(0.8f), FadeOut::create(0.2f)}));
        skull->runAction(FramesOnce({"die_icon1.png", "die_icon2.png", "die_icon2.png"}, 0.5f));
    }
    scheduleOnce(&Game::MAllDie, 1.01f);
}

// Collects the enemies afresh, so one that came in after the skulls were handed out dies as well.
// Only the hit points are set here; removal is left to the code that reads nHP.
void Game::MAllDie(float) {
    for (UndeadItem* u : Enemies(this))
        if (SmallOrBig(u)) u->nHP = 0;
}

// The hole strikes through arAttack and its kAttackBlackHole tag, not through a loop over the
// enemies. Once used, it falls back to MDeath, which has its own fallback.
void Game::MBlackHole() {
    if (bUsedBlackHole) return MDeath();
    bUsedBlackHole = true;
    PlayEffect("blackhole.wav", true);
    Sprite* hole = Commons::CreateSprite("Blackholl.png");
    // Anchored at its centre so that the endless rotation and the scaling both happen about the
    // middle.
    hole->setAnchorPoint(Vec2(0.5f, 0.5f));
    hole->setPosition(Vec2(397 - hole->getContentSize().width / 2, 450));
    hole->setOpacity(0);
    addChild(hole, 3, kAttackBlackHole);
    arAttack->addObject(hole);
    hole->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
    const Size hs = hole->getContentSize();
    Puff(hole, Vec2(hs.width / 2, hs.height / 2), 0, 1, "Phoenix.plist", 1.5f);
    // The inner steps add up to 4.0 s (0.2 + 0.5 + 0.5 + 1 + 1 + 0.5 + 0.3). The ease keeps that
    // total but stretches the early steps and hurries the later ones. Remove follows the eased
    // part, so the hole leaves only after the fade.
    hole->runAction(Sequence::create(
        {EaseIn::create(
             Sequence::create({FadeIn::create(0.2f), ScaleTo::create(0.5f, 0.6f), ScaleTo::create(0.5f, 0.8f),
                               ScaleTo::create(1.0f, 1.0f), ScaleTo::create(1.0f, 0.7f),
                               ScaleTo::create(0.5f, 0.1f), FadeOut::create(0.3f)}),
             3.0f),
         Remove(this)}));
    ShowEventGuide(this, KeyText("m_blackhole"));
}

// A draw of 5 or more slows the enemies to a tenth of their speed; a lower one doubles it. The
// same draw picks the watch face, so picture and effect agree.
void Game::MWatch() {
    if (bUsedWatch) return MBlackHole();
    bUsedWatch = true;
    const bool slow = Commons::GetRandom(false, 10) >= 5;
    Sprite* back = Plain(this, "Stopwatch_b.png", Vec2(220, 450), 4);
    back->setOpacity(0);
    Sprite* face = Commons::CreateSprite(slow ? "Stopwatch_s.png" : "Stopwatch_f.png");
    face->setAnchorPoint(Vec2(0, 0));
    face->setPosition(Vec2(0, 0));
    back->addChild(face, 4);
    const Size bs = back->getContentSize();
    Puff(back, Vec2(bs.width / 2, bs.height / 2), 0, 1, "Phoenix.plist", 1.0f);
    back->runAction(Sequence::create(
        {EaseIn::create(
             Sequence::create({FadeIn::create(1.0f), DelayTime::create(4.0f), FadeOut::create(1.0f)}), 3.0f),
         Remove(this)}));
    // fSpeed must be set before the call, since ChangeGameSpeed reads it. Normal speed returns
    // after 5 s, while the watch itself lasts 6 s (1 + 4 + 1).
    pLogic->fSpeed = slow ? 0.1f : 2.0f;
    ChangeGameSpeed();
    scheduleOnce(&Game::Release_MWatch, 5.0f);
    ShowEventGuide(this, KeyText("m_watch"));
}

// Goes back to the fixed value 1.0, not to whatever speed was in force before the watch.
void Game::Release_MWatch(float) {
    pLogic->fSpeed = 1.0f;
    ChangeGameSpeed();
}

// Reaches only enemies present now, through the Speed action they carry under SpeedActionTag. The
// cast gives null when there is no such action or it is of another kind, and that enemy keeps its
// pace.
void Game::ChangeGameSpeed() {
    for (UndeadItem* u : Enemies(this)) {
        Sprite* s = EnemySprite(this, u);
        if (!s) continue;
        if (auto* sp = dynamic_cast<Speed*>(s->getActionByTag(SpeedActionTag))) sp->setSpeed(pLogic->fSpeed);
    }
}

// The arguments are the tapped portal's box, from which the craft rises. While it is here bUFOMode
// is set and the present enemies are shrunk to 0.6.
void Game::MUFO(const Vec2& point, const Size& size) {
    if (bUsedUFO) return MTaekwondo();
    bUsedUFO = true;
    Sprite* ufo = Commons::CreateSprite("UFO_1.png");
    ufo->setAnchorPoint(Vec2(0, 0));
    const Size us = ufo->getContentSize();
    // Centres the craft on the portal: with a portal of 80 by 80 at (100, 200) and a craft of 120
    // by 60, the corner is (100 + 40 - 60, 200 + 40 - 30) = (80, 210).
    ufo->setPosition(
        Vec2(point.x + size.width / 2 - us.width / 2, point.y + size.height / 2 - us.height / 2));
    addChild(ufo, 7);
    Puff(this, CentreOf(ufo), 0.8f, 7);
    ufo->runAction(FramesForever({"UFO_1.png", "UFO_2.png"}, 0.2f));
    Sprite* beam = Commons::CreateSprite("UFO_Light_1.png");
    beam->setAnchorPoint(Vec2(0, 0));
    beam->setPosition(Vec2(0, 0));
    ufo->addChild(beam, 7);
    beam->runAction(FramesForever({"UFO_Light_1.png", "UFO_Light_2.png"}, 0.2f));
    // This move and the sequence below run side by side. The craft settles within 1 s, waits until
    // 4 s and is gone at 5 s; the enemies begin to grow back at 4.5 s, as it leaves.
    ufo->runAction(NudgeTo::create(1.0f, Vec2(140, 300)));
    ufo->runAction(
        Sequence::create({DelayTime::create(4.0f), NudgeBy::create(1.0f, Vec2(1182, 0)), Remove(this)}));
    scheduleOnce(&Game::Release_MUFO, 4.5f);
    ChangeEnemySize(0.6f);
    bUFOMode = true;
    ShowEventGuide(this, KeyText("m_plain"));
}

bool Game::IsUFO_Mode() {
    return bUFOMode;
}

// bEventMark records who was shrunk. Marked enemies are skipped here, and Release_MUFO restores
// only marked ones, so an enemy that arrives after this call is left alone by both.
void Game::ChangeEnemySize(float factor) {
    for (UndeadItem* u : Enemies(this)) {
        Sprite* s = EnemySprite(this, u);
        if (!s || u->bEventMark) continue;
        u->bEventMark = true;
        s->runAction(ScaleTo::create(0.1f, factor));
    }
}

void Game::Release_MUFO(float) {
    for (UndeadItem* u : Enemies(this)) {
        Sprite* s = EnemySprite(this, u);
        if (!s || !u->bEventMark) continue;
        u->bEventMark = false;
        s->runAction(ScaleTo::create(0.3f, 1.0f));
    }
    bUFOMode = false;
}

// Clearing bActive does double duty: it takes the enemy out of play and marks it as a victim for
// MAssDie.
void Game::MAssassin() {
    if (bUsedAssassin) return MBubble();
    bUsedAssassin = true;
    for (UndeadItem* u : Enemies(this)) {
        Sprite* s = EnemySprite(this, u);
        if (!s || !SmallOrBig(u)) continue;
        // Must come before the new actions below, which it would otherwise stop as well.
        s->stopAllActions();
        u->bActive = false;
        const Vec2 ep = s->getPosition();
        const Size es = s->getContentSize();
        // The ninja starts 20 inside the enemy's right edge and dashes to half its own width left
        // of the enemy. With an enemy 100 wide at x 300 and a ninja 60 wide, it goes from 380 by
        // -110 to 270.
        Sprite* ninja = Plain(this, "Ninja_1.png", Vec2(ep.x + es.width - 20, ep.y), 6);
        ninja->runAction(FramesOnce({"Ninja_1.png", "Ninja_2.png", "Ninja_1.png", "Ninja_2.png"}, 0.5f));
        Puff(this, CentreOf(ninja), 0.4f, 7);
        const float nw = ninja->getContentSize().width;
        // Removed at its path's end (it would otherwise stay on the field).
        ninja->runAction(Sequence::create(
            {DelayTime::create(1.0f), NudgeBy::create(0.3f, Vec2(20 - es.width - nw / 2, 0)),
             FlipX::create(true), DelayTime::create(0.5f), FadeOut::create(0.5f), Remove(this)}));
        // The facing is read first so that the enemy can turn, step back 10, and then return to
        // the way it looked.
        const bool f = s->isFlipX();
        s->runAction(
            Sequence::create({FlipX::create(!f), NudgeBy::create(0.3f, Vec2(-10, 0)), FlipX::create(f),
                              DelayTime::create(0.2f), NudgeBy::create(0.3f, Vec2(10, 0))}));
    }
    // The blow lands when the dash ends: 1.0 s of waiting plus 0.3 s of movement.
    scheduleOnce(&Game::MAssDie, 1.3f);
    ShowEventGuide(this, KeyText("m_assassin"));
}

// The bActive test spares enemies that arrived after the ninjas. updateGame(0) then runs at once,
// with no time passing, instead of leaving the zeroed hit points to a later update.
void Game::MAssDie(float) {
    for (UndeadItem* u : Enemies(this))
        if (SmallOrBig(u) && !u->bActive) u->nHP = 0;
    updateGame(0);
}

void Game::MGod() {
    if (bUsedGod) return MMurder();
    // The count must restart before MGodChange is scheduled, as it decides when that timer ends.
    nGodRuns = 0;
    bUsedGod = true;
    Sprite* god = Plain(this, "God01.png", Vec2(40, 320), 7);
    Puff(this, CentreOf(god), 0.8f, 7);
    Sprite* cloud = Commons::CreateSprite("God_Cloud.png");
    cloud->setAnchorPoint(Vec2(0, 0));
    cloud->setPosition(Vec2(god->getContentSize().width / 2 - cloud->getContentSize().width / 2, -15));
    god->addChild(cloud, 7);
    god->runAction(FramesForever({"God01.png", "God02.png"}, 0.3f));
    god->runAction(Sequence::create({NudgeTo::create(1.0f, Vec2(250, 480)), DelayTime::create(2.0f),
                                     NudgeBy::create(5.0f, Vec2(-394, 0)), Remove(this)}));
    schedule(&Game::MGodChange, 1.0f);
    ShowEventGuide(this, KeyText("m_god"));
}

// Runs once a second: the first three runs change enemies, and the fourth only stops the timer.
// Only types up to UNDEAD_SMALL3 are taken, and clearing bActive keeps a later run from changing
// the same enemy twice.
void Game::MGodChange(float) {
    nGodRuns += 1;
    if (nGodRuns > 3) {
        unschedule(&Game::MGodChange);
        return;
    }
    for (UndeadItem* u : Enemies(this)) {
        Sprite* s = EnemySprite(this, u);
        if (!s || u->nType > UNDEAD_SMALL3 || !u->bActive) continue;
        u->bActive = false;
        s->stopAllActions();
        s->runAction(FramesForever({"God_animal1.png", "God_animal2.png", "God_animal3.png"}, 0.2f));
        Puff(this, CentreOf(s), 0.4f, 7);
        const bool f = s->isFlipX();
        // The random delay staggers the herd: a draw of 2 waits 0.1 + 0.2 = 0.3 s. The animal then
        // turns round, walks off to the left and ends through ObjctDieMoveFinished, not
        // ObjctMoveFinished.
        s->runAction(Sequence::create(
            {DelayTime::create(0.1f + 0.1f * static_cast<float>(Commons::GetRandom(false, 2))),
             FlipX::create(!f), NudgeBy::create(7.0f, Vec2(-494, 0)),
             CallFuncN::create([this](Node* n) { ObjctDieMoveFinished(n); })}));
    }
}

void Game::MRain() {
    if (bUsedRain) return MCatDog();
    bUsedRain = true;
    RainEffect();
    ShowEventGuide(this, KeyText("m_rain"));
}
