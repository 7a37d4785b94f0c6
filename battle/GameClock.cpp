// Game: the stage clock, the enemy makers and the boss.

#include <algorithm>

#include "battle/BattleAccess.h"
#include "battle/BattleActions.h"
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "events/PortalRules.h"
#include "platform/core/Log.h"
#include "platform/core/Values.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Sprite.h"
#include "state/GameHelper.h"

namespace {

// Floor band values that speed the walks up.
struct Band {
    // Zero-based index of the current block of 110 floors; its parity also decides whether the
    // small walks mirror the sprite.
    int b;
    // Seconds taken off walk times, also added to the ease rate. The cap of 1.0 keeps each
    // duration built from it above zero.
    float f1;
    // Jump height bonus, capped at 100.
    float f2;
};

// The integer division makes floors 1 to 110 band 0 and floor 111 the start of band 1. Floor 250
// gives 249 / 110 = 2, so f1 is 0.2 and f2 is 20. Both caps are reached at band 10, from floor
// 1101 on.
Band FloorBand() {
    const int b = (records::Floor() - 1) / 110;
    return {b, std::min(0.1f * b, 1.0f), std::min(10.0f * b, 100.0f)};
}

bool KoreanText() {
    const std::string lang = Commons::GetLanguage();
    return lang == "ko" || lang == "ko-KR";
}

// The enemy node of a record: sprite, walk loop, level label and HP bar.
engine::Sprite* BuildUndeadNode(Game* game, UndeadItem* item, const engine::Vec2& at, bool big) {
    engine::Sprite* sprite = Commons::CreateSprite(item->strName + "_01.png");
    sprite->setAnchorPoint(engine::Vec2(0, 0));
    sprite->setPosition(at);
    // The tag is the only link from an item to its sprite: PetAttack, ShotBow and AfterShotBow all
    // rebuild it as nID + kTagUndeadBase, so the sum must stay the same everywhere.
    game->addChild(sprite, 4, item->nID + kTagUndeadBase);
    game->arUndead->addObject(item);
    // Runs beside the movement action that the caller adds later, so changing the frames and
    // moving the node stay independent.
    sprite->runAction(battle::LoopFrames(battle::WalkFrameNames(item->strName), 0.2f));

    const float w = sprite->getContentSize().width;
    engine::Sprite* back = Commons::CreateSprite(big ? "undead2_hp_bg.png" : "undead1_hp_bg.png");
    back->setAnchorPoint(engine::Vec2(0, 0));
    const engine::Size bs = back->getContentSize();
    // Centred on the sprite, with a negative y that hangs the bar below the sprite's lower edge.
    back->setPosition(w / 2 - bs.width / 2, (big ? -10.0f : -5.0f) - bs.height);
    sprite->addChild(back, 0, kTagUndeadHpBack);
    engine::Sprite* fill = Commons::CreateSprite(big ? "undead2_hp_bar.png" : "undead1_hp_bar.png");
    fill->setAnchorPoint(engine::Vec2(0, 0));
    const engine::Size fs = fill->getContentSize();
    fill->setPosition((bs.width - fs.width) / 2, (bs.height - fs.height) / 2);
    // The fill is a child of the back plate, so reaching it from the enemy takes two tag lookups,
    // back first and then fill.
    back->addChild(fill, 0, kTagUndeadHpFill);

    const bool girl = item->nType == UNDEAD_BLACK_GIRL;
    const std::string text = "Lv." + (girl ? std::string("????") : Commons::IntToString(item->nLevel));
    engine::LabelTTF* label =
        Commons::CreateTextLabel(text, Commons::GetFontName(Commons::FontKey::Second), big ? 10.0f : 8.0f);
    label->setAnchorPoint(engine::Vec2(0, 0));
    const engine::Size ls = label->getContentSize();
    // For a big enemy the label clears the bar: with a bar 6 high and a label 12 high, y is -33,
    // the label's top is at -21 and the bar's bottom at -16. For a small one the bar height plays
    // no part and the label's top is at -10.
    label->setPosition(w / 2 - ls.width / 2, big ? -10 - ls.height - bs.height - 5 : -10 - ls.height);
    // Starts invisible because the endless loop below opens with a fade in.
    label->setOpacity(0);
    // The pale red tint marks an enemy whose attack exceeds this hero stat. It is decided once,
    // when the node is built.
    if (item->nATK > battle::HeroStat(HERO_DATA_M_DEF)) label->setColor(engine::Color3B(255, 220, 220));
    sprite->addChild(label, 1, kTagUndeadLevel);
    label->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeIn::create(1.0f), engine::DelayTime::create(0.6f), engine::FadeOut::create(1.0f)})));
    return sprite;
}

void UndeadTalk(Game* game, engine::Node* sprite, int fontSize) {
    // Picks one of the keys undead_talk1 to undead_talk8; a key without text shows "!!".
    const std::string key = "undead_talk" + Commons::IntToString(Commons::GetRandom(false, 8));
    const std::string text = Commons::GetStringFromKey(key, "!!");
    if (KoreanText())
        game->ShowSmallTalk(sprite, text, fontSize, 1.0f);
    else
        game->ShowMiddleTalk(sprite, text, fontSize, 1.0f);
}

// The walk of a small enemy by its kind and the floor band.
engine::ActionInterval* SmallWalk(int type, float p, float o, const Band& band) {
    const bool odd = band.b % 2 != 0;
    const float rate = 1 + band.f1;
    // In band 0 this is 0, so the three jumps flatten into a straight run. Band 3 gives 15.
    const float h = band.f2 / 2;
    using namespace engine;
    // These two kinds step in and make a second move before the run; other kinds go straight into
    // one long run.
    if (type == UNDEAD_SMALL2 || type == UNDEAD_SMALL3) {
        std::vector<FiniteTimeAction*> steps;
        if (type == UNDEAD_SMALL2) {
            // Odd bands: mirrored during the step in.
            if (odd) steps.push_back(FlipX::create(true));
            // o is the enemy's offset within its wave, so followers stop behind the leader and
            // keep their spacing.
            steps.push_back(MoveTo::create(0.5f, Vec2(p - 20 + o, 328)));
            if (odd) steps.push_back(FlipX::create(false));
            // With f1 at its cap of 1.0 this still lasts 0.3 seconds and the run after it 0.5.
            steps.push_back(MoveBy::create(0.8f - band.f1 / 2, Vec2(-20, 0)));
            // -788 is twice the entry x of 394, enough to carry the sprite past the left edge from
            // its place near the right one.
            steps.push_back(EaseOut::create(JumpBy::create(1.0f - band.f1 / 2, Vec2(-788, 0), h, 3), rate));
        } else {
            // Odd bands: mirrored during the hop.
            steps.push_back(MoveTo::create(0.5f, Vec2(p - 20 + o, 328)));
            if (odd) steps.push_back(FlipX::create(true));
            // A single hop whose height grows from 35 in band 0 to 135 at the cap.
            steps.push_back(JumpTo::create(0.7f, Vec2(p - 30 + o, 328), band.f2 + 35, 1));
            if (odd) steps.push_back(FlipX::create(false));
            steps.push_back(EaseOut::create(JumpBy::create(2.0f - band.f1, Vec2(-788, 0), h, 3), rate));
        }
        return Sequence::create(steps);
    }
    // Band 3 shortens this from 4.0 to 3.7 seconds, with an ease rate of 1.3 and jumps 15 high.
    return EaseOut::create(JumpBy::create(4.0f - band.f1, Vec2(-788, 0), h, 3), rate);
}

// Step in, short move and rush of a big enemy; d shortens the rush.
std::vector<engine::FiniteTimeAction*> BigEntrance(int pattern, float p, float d) {
    using namespace engine;
    // Drawn for each pattern, though only the jumping rushes add it to their height.
    const float r = static_cast<float>(Commons::GetRandom(false, 20));
    std::vector<FiniteTimeAction*> steps;
    steps.push_back(MoveTo::create(1.0f, Vec2(p, 328)));
    if (pattern == 0)
        steps.push_back(JumpBy::create(0.8f, Vec2(-10, 0), 50, 1));
    else
        steps.push_back(MoveBy::create(0.8f, Vec2(-10, 0)));
    // Callers pass a number modulo 5, so the default branch is pattern 0. Patterns 1 and 3 differ
    // only in the ease rate, and 4 is a flat rush at even speed, since an ease rate of 1 changes
    // nothing.
    switch (pattern) {
        case 1:
            steps.push_back(EaseOut::create(JumpBy::create(2.0f - d, Vec2(-394, 0), 20 + r, 1), 2.0f));
            break;
        case 2:
            steps.push_back(EaseOut::create(MoveBy::create(2.0f - d, Vec2(-394, 0)), 2.0f));
            break;
        case 3:
            steps.push_back(EaseOut::create(JumpBy::create(2.0f - d, Vec2(-394, 0), 20 + r, 1), 5.0f));
            break;
        case 4:
            // The short rushes last 1.0 - d, so d must stay below 1. MakeBoss passes at most 0.5
            // and MakeWalkingBig passes 0.
            steps.push_back(EaseOut::create(MoveBy::create(1.0f - d, Vec2(-394, 0)), 1.0f));
            break;
        default:
            steps.push_back(EaseOut::create(JumpBy::create(1.0f - d, Vec2(-394, 0), 20 + r, 1), 2.0f));
            break;
    }
    return steps;
}

// A mid-stage or tenth-floor enemy: the entrance, then off the field.
void MakeWalkingBig(Game* game, UndeadItem* item, int pattern) {
    engine::Sprite* sprite = BuildUndeadNode(game, item, engine::Vec2(394, 328), true);
    // For a sprite 60 wide p is 319. The short move brings it to 309 and the rush to -85, which
    // leaves its right edge 25 units past the left side.
    const float p = 394 - sprite->getContentSize().width - 15;
    std::vector<engine::FiniteTimeAction*> steps = BigEntrance(pattern, p, 0.0f);
    // Has to come last in the sequence, so that the enemy is reported as finished only once it has
    // left the field.
    steps.push_back(battle::CallObjctMoveFinished(game));
    sprite->runAction(battle::SpeedWrap(engine::Sequence::create(steps), game->pLogic->fSpeed));
    UndeadTalk(game, sprite, 11);
}

}  // namespace

void Game::GameControll(float) {
    if (bBattleOver || bPause) return;
    // Runs ahead of the mini game and boss checks, so the counter keeps updating in both of those
    // states.
    UpdateCounter();
    GameHelper* helper = records::Helper();
    // A mini game moves the clock by one even in fast mode and skips the portal, the markers and
    // the boss check, so a boss that falls due waits until the mini game ends.
    if (helper->bMiniMan || helper->bMiniWoMan) {
        pLogic->nTick += 1;
        return;
    }
    // The clock stands still once MakeBoss has set this flag; otherwise the full progress would
    // make another boss on the next tick.
    if (bBossPhase) return;

    pLogic->nTick += battle::FastMode() ? 2 : 1;
    const int t = battle::Stages()->ClearConditionTime();
    const int q = t / 4;
    // Portals fall due at quarters of the stage. With t = 120, q is 30 and a count of 2 is due
    // from tick 60. The test is >= because fast mode can step over the exact tick. Only the flag
    // is raised here.
    if (!bPortalDue && nPortalCount <= 3 && pLogic->nTick >= q * nPortalCount) bPortalDue = true;

    // A stage time of zero counts as complete, which avoids the division and brings the boss at
    // once.
    float p = t > 0 ? static_cast<float>(pLogic->nTick) / static_cast<float>(t) : 1.0f;
    // Fast mode can overshoot the end by a tick; the cap stops the markers at their end positions.
    if (p >= 1.0f) p = 1.0f;

    if (engine::Node* path = getChildByTag(kTagProgressPath)) {
        if (engine::Node* spot = path->getChildByTag(kTagProgressSpot)) {
            // Runs from x -7 to 115, with 54 at the halfway point. The target is absolute, so a
            // skipped tick causes no lasting offset.
            spot->runAction(engine::MoveTo::create(1.0f, engine::Vec2(122 * p - 7, spot->getPositionY())));
        }
    }
    engine::Node* icon = getChildByTag(kTagBossIcon);
    // The boss icon moves the other way, from x 358 to 193.
    if (icon)
        icon->runAction(engine::MoveTo::create(1.0f, engine::Vec2(358 - 165 * p, icon->getPositionY())));

    if (p >= 1.0f) {
        FieldGuide(false, false, Commons::GetStringFromKey("boss_income", "boss_income"), 1);
        // Ends the small waves before the boss is made, so no new ones join the boss fight.
        unschedule(&Game::MakeUndead);
        if (icon) icon->setColor(engine::Color3B(255, 255, 255));
        StopBg(nullptr);
        MakeBoss();
    }
}

void Game::MakeUndead(float) {
    if (bBattleOver || bPause) return;
    engine::Log("MAKEUNDEAD 2");

    const int e = battle::LastDigit(records::Floor());
    const int q = battle::Stages()->ClearConditionTime() / 4;
    const int tick = pLogic->nTick;
    int bound = e;
    // In the third quarter the largest wave is halved, but never below one: digit 7 gives 3 and
    // digit 1 stays at 1. With t = 120 this covers ticks 61 to 90.
    if (tick > 2 * q && tick <= 3 * q) bound = std::max(1, e / 2);
    // Replaces either bound above, so a tenth floor has waves of at most 2 or 3, drawn anew for
    // each wave.
    if (e == 10) bound = 2 + Commons::GetRandom(true, 2);
    const int n = Commons::GetRandom(false, bound);

    int kind = UNDEAD_PHASE_SMALL;
    // The kind is picked once, before the loop, so such a wave consists of a single kind.
    if (pLogic->isSameUndeadAll(e)) kind = pLogic->GetSmallUndead();

    const Band band = FloorBand();
    float o = 0;
    for (int i = 0; i < n; ++i) {
        UndeadItem* item = pLogic->GetUndead(kind, false);
        engine::Sprite* sprite = BuildUndeadNode(this, item, engine::Vec2(394 + o, 328), false);
        const float w = sprite->getContentSize().width;
        engine::ActionInterval* walk = SmallWalk(item->nType, 394 - w, o, band);
        sprite->runAction(battle::SpeedWrap(
            engine::Sequence::create({walk, battle::CallObjctMoveFinished(this)}), pLogic->fSpeed));
        if (Commons::GetRandom(false, 5) == 1) UndeadTalk(this, sprite, 10);
        // Neighbours overlap by 10 units: sprites 50 wide start at x 394, 434 and 474.
        o += w - 10;
    }
}

void Game::MakePrevUndead(float) {
    const int s = records::Floor();
    // Takes the digit of the floor before to choose the entrance: floor 8 gives 7 and pattern 2,
    // while floors 1 and 11 give 10 and pattern 0.
    int m = (s - 1) % 10;
    if (m == 0) m = 10;
    UndeadItem* item = pLogic->GetUndead(UNDEAD_BIG, false);
    MakeWalkingBig(this, item, m % 5);
}

void Game::MakeBigUndead(float) {
    const float t = static_cast<float>(battle::Stages()->ClearConditionTime());
    // The clock runs at double speed in fast mode, so halving the interval keeps the waves equally
    // far apart in ticks. With t = 120 they come every 12 seconds, or every 6.
    schedule(&Game::MakeBigUndeadReal, battle::FastMode() ? t / 20 : t / 10);
}

void Game::MakeBigUndeadReal(float) {
    // The wave counter ends the repeating schedule. Counting from zero, calls one to nine each
    // make an enemy and the tenth only unschedules.
    if (pLogic->nBigWave > 8) {
        unschedule(&Game::MakeBigUndeadReal);
        return;
    }
    pLogic->nBigWave += 1;
    // Waves 1 to 8 are big and the ninth, the last, is large.
    const int kind = pLogic->nBigWave <= 8 ? UNDEAD_BIG : UNDEAD_LARGE;
    UndeadItem* item = pLogic->GetUndead(kind, false);
    MakeWalkingBig(this, item, pLogic->nBigWave % 5);
}

void Game::MakeBoss() {
    // Stops the stage clock in GameControll from here on.
    bBossPhase = true;
    const int e = battle::LastDigit(records::Floor());
    // The last digit is handled as 1 to 10, so a tenth floor compares with 10 and not 0.
    const int kind = e == 10 ? UNDEAD_BLACK_GIRL : (e == 9 ? UNDEAD_LARGE : UNDEAD_BIG);
    UndeadItem* item = pLogic->GetUndead(kind, true);
    engine::Sprite* sprite = BuildUndeadNode(this, item, engine::Vec2(394, 328), true);
    const float w = sprite->getContentSize().width;
    const Band band = FloorBand();

    if (kind != UNDEAD_BLACK_GIRL) {
        // At most half a second is taken off the rush, as f1 never exceeds 1.0.
        std::vector<engine::FiniteTimeAction*> steps = BigEntrance(e % 5, 394 - w - 15, band.f1 / 2);
        // Brings the boss back after its rush, and no finish callback follows, so it stays in the
        // fight. A boss 60 wide goes 319, 309, -85, 309; the absolute first step of the next round
        // then returns it to 319, so the 10 units do not add up.
        steps.push_back(engine::MoveBy::create(1.0f, engine::Vec2(394, 0)));
        sprite->runAction(battle::SpeedWrap(engine::RepeatForever::create(engine::Sequence::create(steps)),
                                            pLogic->fSpeed));
        UndeadTalk(this, sprite, 11);
        return;
    }

    // This boss enters only once and then hands its node to BossBattle, which takes over the
    // movement.
    sprite->runAction(battle::SpeedWrap(
        engine::Sequence::create({engine::MoveTo::create(1.0f, engine::Vec2(394 - w - 10, 328)),
                                  engine::MoveBy::create(0.8f - band.f1 / 2, engine::Vec2(-10, 0)),
                                  engine::CallFuncN::create([this](engine::Node* n) { BossBattle(n); })}),
        pLogic->fSpeed));
    ShowMiddleTalk(sprite,
                   Commons::GetStringFromKey(
                       "b_battle_boss" + Commons::IntToString(Commons::GetRandom(false, 3)) + "s", "!!"),
                   9, 1.0f);
    // Either hero may be absent, so each reply is shown only if its node exists.
    if (pKnight) {
        ShowMiddleTalk(pKnight,
                       Commons::GetStringFromKey(
                           "b_battle_man" + Commons::IntToString(Commons::GetRandom(false, 3)), "!!"),
                       9, 1.0f);
    }
    if (pWizard) {
        ShowMiddleTalk(pWizard,
                       Commons::GetStringFromKey(
                           "b_battle_woman" + Commons::IntToString(Commons::GetRandom(false, 2)), "!!"),
                       9, 2.0f);
    }
}

void Game::BossBattle(engine::Node* node) {
    if (!node) return;
    // Clears the walk loop along with the finished entrance; left running, it would keep replacing
    // the attack frames started below.
    node->stopAllActions();
    node->runAction(battle::LoopFrames({"BlackGirl_Attack_01.png", "BlackGirl_Attack_02.png"}, 0.1f));
    // The two moves cancel out, so each swing of 394 units ends where it began and the loop needs
    // no absolute position.
    node->runAction(battle::SpeedWrap(
        engine::RepeatForever::create(engine::Sequence::create(
            {engine::EaseOut::create(engine::MoveBy::create(1.0f, engine::Vec2(-394, 0)), 1.0f),
             engine::EaseOut::create(engine::MoveBy::create(1.0f, engine::Vec2(394, 0)), 1.0f)})),
        pLogic->fSpeed));
}

// --- operations that nothing in the game starts ---

void Game::CreateBoss() {
    // The boss takes over the banner's tag, so the banner has to go first or a lookup by that tag
    // could find the wrong node.
    removeChildByTag(kTagGuideBanner);
    // The art name joins the floor's world and the art number, for example Boss2_1 with first
    // frame Boss2_1_01.png. Without pLogic the art number is 1.
    const std::string base = "Boss" + Commons::IntToString(FloorWorld(records::Floor())) + "_" +
                             Commons::IntToString(pLogic ? pLogic->nBossArt : 1);
    pBoss = Commons::CreateSprite(base + "_01.png");
    pBoss->setAnchorPoint(engine::Vec2(0, 0));
    pBoss->setPosition(394, 440);
    addChild(pBoss, 3, kTagGuideBanner);
    pBoss->runAction(
        engine::MoveTo::create(2.0f, engine::Vec2(394 - pBoss->getContentSize().width - 20, 440)));
    pBoss->runAction(battle::LoopFrames(battle::WalkFrameNames(base), 0.2f));
    // The delay equals the 2.0 seconds of the walk in, so BossRun starts as the boss arrives.
    scheduleOnce(&Game::BossRun, 2.0f);
}

void Game::MatchBoss() {
    if (pBoss)
        pBoss->runAction(engine::EaseIn::create(engine::MoveTo::create(0.5f, engine::Vec2(197, 443)), 3.0f));
    if (pKnight) {
        // Stops one knight's width left of the boss's x of 197, so the two meet side by side: a
        // knight 40 wide ends at x 157.
        pKnight->runAction(engine::EaseIn::create(
            engine::MoveTo::create(0.5f, engine::Vec2(197 - pKnight->getContentSize().width, 443)), 3.0f));
    }
}

void Game::StartPetAttack() {}

void Game::PetAttack() {
    if (!pPet || !arUndead || !arAttack) return;
    engine::Node* target = nullptr;
    // Takes the first enemy in list order that still has a node, not the nearest one.
    for (std::size_t i = 0; i < arUndead->count() && !target; ++i) {
        if (auto* item = arUndead->at<UndeadItem>(i)) target = getChildByTag(item->nID + kTagUndeadBase);
    }
    if (!target) return;
    engine::Sprite* missile = Commons::CreateSprite("misile1.png");
    missile->setAnchorPoint(engine::Vec2(0, 0));
    missile->setPosition(pPet->getPosition());
    addChild(missile, 7, kAttackHelperCreature);
    arAttack->addObject(missile);
    missile->runAction(battle::LoopFrames({"misile1.png", "misile2.png"}, 0.1f));
    // The target's position is read once at launch, so the missile flies to where the enemy stood
    // and does not follow it.
    missile->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.5f, target->getPosition()), battle::CallObjctMoveFinished(this)}));
}

void Game::HeroBow() {
    if (!pKnight) return;
    pKnight->runAction(
        battle::Frames({"F1_man_longatk_1.png", "F1_man_longatk_2.png", "F1_man_longatk_3.png"}, 0.1f));
    engine::Sprite* arrow = Commons::CreateSprite("elf1_bow.png");
    arrow->setAnchorPoint(engine::Vec2(0, 0));
    // The arrow leaves from the knight's right side at half its height.
    arrow->setPosition(pKnight->getPositionX() + pKnight->getContentSize().width,
                       pKnight->getPositionY() + pKnight->getContentSize().height / 2);
    addChild(arrow, 7);
    arrow->runAction(engine::Sequence::create(
        {engine::MoveBy::create(0.5f, engine::Vec2(500, 0)), battle::CallObjctMoveFinished(this)}));
}

void Game::HeroJump() {}

void Game::ShotBow(engine::Node* node) {
    if (!node || !arUndead) return;
    // Only the tag of the node passed in is used; the enemy that shoots is the child of this scene
    // carrying that tag.
    engine::Node* enemy = getChildByTag(node->getTag());
    if (!enemy) return;
    UndeadItem* found = nullptr;
    for (std::size_t i = 0; i < arUndead->count() && !found; ++i) {
        auto* item = arUndead->at<UndeadItem>(i);
        if (item && item->nID + kTagUndeadBase == node->getTag()) found = item;
    }
    if (!found) return;
    // AfterShotBow follows the two shooting frames and starts the walk loop again.
    enemy->runAction(engine::Sequence::create(
        {battle::Frames({found->strName + "_01.png", found->strName + "_03.png"}, 0.2f),
         engine::CallFuncN::create([this](engine::Node* n) { AfterShotBow(n); })}));
    engine::Sprite* arrow = Commons::CreateSprite("Bow.png");
    arrow->setAnchorPoint(engine::Vec2(0, 0));
    arrow->setPosition(enemy->getPosition());
    addChild(arrow, 7);
    arrow->runAction(engine::Sequence::create({engine::MoveBy::create(1.0f, engine::Vec2(-500, 0)),
                                               engine::CallFuncN::create([this](engine::Node* n) {
                                                   // Has to run before the removal, which may destroy
                                                   // the arrow it is given.
                                                   ShotBowDone(n);
                                                   n->removeFromParentAndCleanup(true);
                                               })}));
}

void Game::AfterShotBow(engine::Node* node) {
    if (!node || !arUndead) return;
    // The item is looked up again instead of being kept from ShotBow, because it may have left the
    // list in the meantime; in that case nothing happens.
    for (std::size_t i = 0; i < arUndead->count(); ++i) {
        auto* item = arUndead->at<UndeadItem>(i);
        if (item && item->nID + kTagUndeadBase == node->getTag()) {
            node->runAction(battle::LoopFrames(battle::WalkFrameNames(item->strName), 0.2f));
            return;
        }
    }
}
