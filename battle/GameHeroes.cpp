// The heroes: the knight, the wizard and the pet walking in through the floor
// portal, their poses, and the hero set-ups of the two mini-games.

#include <string>
#include <vector>

#include "battle/Game.h"
#include "battle/GameFight.h"
#include "battle/GameLogicManager.h"
#include "battle/UndeadItem.h"
#include "platform/core/Values.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/rules/RecordAccess.h"

namespace {

// The three resting places are bottom-left corners, because AddSprite sets the anchor to (0, 0).
// HeroSetDefaultLocation repeats the knight's (90, 328) as a literal, so moving him means changing
// both.
const engine::Vec2 kKnightPlace(90, 328);
const engine::Vec2 kWizardPlace(15, 328);
const engine::Vec2 kPetPlace(50, 495);

using gameshared::KnightWalkFrame;

// The stored form goes into the file name without a fallback, so a stored 0 asks for
// "F0_woman_walk_1.png". A frame must exist for each value the record can hold.
std::string WizardWalkFrame(int n) {
    return "F" + std::to_string(fight::WizardForm()) + "_woman_walk_" + std::to_string(n) + ".png";
}

// A missing energy record counts as normal speed.
bool DoubleSpeed() {
    EnergyData* e = records::Energy();
    return e && e->bIsDouble;
}

// A missing helper record counts as a first battle, so MakeHero then takes the story branch.
bool FirstBattle() {
    GameHelperData* d = records::HelperData();
    return !d || !d->BATTLE_S_G;
}

// The anchor is the bottom-left corner, which is why callers subtract half the width from a centre
// x to centre a sprite.
engine::Sprite* AddSprite(Game* layer, const std::string& file, int z) {
    engine::Sprite* s = Commons::CreateSprite(file);
    s->setAnchorPoint(engine::Vec2(0, 0));
    layer->addChild(s, z);
    return s;
}

// The portal starts fully transparent with its frames already looping. The caller has to run the
// fade-in and hand the node to ObjctMoveFinished at the end.
engine::Sprite* AddPortal(Game* layer, const engine::Vec2& at) {
    engine::Sprite* portal = AddSprite(layer, "portal0.png", 5);
    portal->setPosition(at);
    portal->runAction(
        gameshared::FramesForever({"portal0.png", "portal1.png", "portal2.png", "portal3.png"}, 0.05f));
    portal->setOpacity(0);
    return portal;
}

// Wait 0.8 s, come down 30 while fading in (0.5 s), walk to the place (1.5 s).
void WalkOut(engine::Node* hero, const engine::Vec2& start, const engine::Vec2& place) {
    // The opacity must be 0 before the sequence starts, or the hero would stand in view during the
    // first 0.8 s. The whole entry lasts 0.8 + 0.5 + 1.5 = 2.8 s, a sum that other timings in this
    // file build on.
    hero->setPosition(start);
    hero->setOpacity(0);
    hero->runAction(
        engine::Sequence::create({engine::DelayTime::create(0.8f),
                                  engine::Spawn::create({engine::MoveBy::create(0.5f, engine::Vec2(0, -30)),
                                                         engine::FadeIn::create(0.5f)}),
                                  engine::MoveTo::create(1.5f, place)}));
}

// Buttons that were not created are null and are skipped.
void SetButtonsEnabled(Game* g, bool on) {
    for (engine::MenuItem* b : {g->pShortAtkBtn, g->pLongAtkBtn, g->pHealBtn, g->pMagicBtn})
        if (b) b->setEnabled(on);
}

}  // namespace

void Game::MakeHero() {
    const bool first = FirstBattle();
    if (first) bPause = true;
    // The format is chosen before the hero and portal sprites are created and changed to RGBA4444
    // once they exist, so sprite creation has to stay between the two calls.
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);

    pKnight = AddSprite(this, KnightWalkFrame(1), 6);
    // HeroWalk stops all of the knight's actions and puts him at his resting place, so it has to
    // come before WalkOut. Called later, it would cancel the entry. The same order holds for
    // HeroinWalk and the wizard.
    HeroWalk();
    pWizard = AddSprite(this, WizardWalkFrame(1), 6);
    HeroinWalk();

    EnergyData* energy = records::Energy();
    if (energy && energy->bHasP) {
        pPet = AddSprite(this, "Pet1.png", 6);
        pPet->runAction(gameshared::FramesForever({"Pet1.png", "Pet2.png"}, 0.3f));
        // Two loops run side by side, 1.6 s up and down and 4 s left and right, which gives a
        // drifting path. Each loop's moves add up to zero, so the pet doesn't wander off.
        pPet->runAction(engine::RepeatForever::create(
            engine::Sequence::create({engine::MoveBy::create(0.8f, engine::Vec2(0, -20)),
                                      engine::MoveBy::create(0.8f, engine::Vec2(0, 20))})));
        pPet->runAction(engine::RepeatForever::create(
            engine::Sequence::create({engine::MoveBy::create(2.0f, engine::Vec2(20, 0)),
                                      engine::MoveBy::create(2.0f, engine::Vec2(-20, 0))})));
    }

    engine::Sprite* portal = AddPortal(this, engine::Vec2(0, 315));
    // The portal stands at x 0 with a bottom-left anchor, so half its width is also the x of its
    // centre.
    const float portalMid = portal->getContentSize().width / 2;
    // The start x centres the hero on the portal: with a portal 100 wide and a knight 60 wide it
    // is 50 - 30 = 20. The start y of 358 less the descent of 30 is 328, the height of the resting
    // place, so the last stretch is a level walk. The pet instead comes down from 390 to 360 and
    // then climbs to 495.
    WalkOut(pKnight, engine::Vec2(portalMid - pKnight->getContentSize().width / 2, 358), kKnightPlace);
    WalkOut(pWizard, engine::Vec2(portalMid - pWizard->getContentSize().width / 2, 358), kWizardPlace);
    if (pPet) WalkOut(pPet, engine::Vec2(portalMid - pPet->getContentSize().width / 2, 390), kPetPlace);

    // The fade-in takes the 0.8 s that the heroes wait, and the pause of 0.5 s covers their
    // descent. The portal therefore starts to leave at 1.3 s, just as they begin to walk.
    std::vector<engine::FiniteTimeAction*> exit = {engine::FadeIn::create(0.8f),
                                                   engine::DelayTime::create(0.5f)};
    // Outside the first battle StartBg is called at 1.3 s, together with the start of the walk. In
    // the first battle this step is left out and the story is scheduled below instead.
    if (!first) exit.push_back(engine::CallFuncN::create([this](engine::Node* n) { StartBg(n); }));
    exit.push_back(engine::MoveBy::create(2.0f, engine::Vec2(-portal->getContentSize().width, 0)));
    exit.push_back(engine::CallFuncN::create([this](engine::Node* n) { ObjctMoveFinished(n); }));
    portal->runAction(engine::Sequence::create(exit));

    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA4444);
    // The buttons are locked during the entry. The normal branch below schedules EnableBtn for 2.0
    // s, while the first battle schedules BattleStory1 and not EnableBtn.
    SetButtonsEnabled(this, false);
    FieldGuide(false, false, "- B" + std::to_string(records::Floor()) + "F -", 1);

    if (first) {
        bPause = true;
        engine::Sprite* visitor = AddSprite(this, "BlackGirl_01.png", 5);
        visitor->setTag(kTagIntroBoss);
        visitor->setPosition(394, 328);
        visitor->runAction(gameshared::FramesForever(
            {"BlackGirl_01.png", "BlackGirl_02.png", "BlackGirl_03.png", "BlackGirl_02.png"}, 0.2f));
        // The visitor walks left by her own width plus 50. If she is 80 wide, she goes from x 394
        // to 264 in 2 s.
        visitor->runAction(
            engine::MoveBy::create(2.0f, engine::Vec2(-(visitor->getContentSize().width + 50), 0)));
        // 2.8 s is the full length of WalkOut, so the story begins when the heroes have reached
        // their places. Change the two together.
        scheduleOnce(&Game::BattleStory1, 2.8f);
    } else {
        // The cover runs for the same 2.0 s as the EnableBtn delay, so what the player sees
        // matches the lock.
        for (engine::MenuItem* b : {pShortAtkBtn, pLongAtkBtn, pHealBtn, pMagicBtn})
            if (b) MakeCoolTimeCover(b, 2.0f);
        scheduleOnce(&Game::EnableBtn, 2.0f);
    }

    GameHelper* helper = records::Helper();
    // The flag is cleared once the guide has been requested, so the new dungeon is announced one
    // time and not at each battle start.
    if (helper->bNewDungeon) {
        FieldGuide(false, true, fight::Text("new_dungeon"), 3);
        helper->bNewDungeon = false;
    }
}

void Game::MakeMiniManHero() {
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);
    pKnight = AddSprite(this, KnightWalkFrame(1), 6);

    // The portal is built here and not with AddPortal because its x depends on its own width: it
    // is centred on x 197, and so is the knight.
    engine::Sprite* portal = AddSprite(this, "portal0.png", 5);
    portal->setPosition(197 - portal->getContentSize().width / 2, 315);
    portal->runAction(
        gameshared::FramesForever({"portal0.png", "portal1.png", "portal2.png", "portal3.png"}, 0.05f));
    portal->setOpacity(0);

    const float kx = 197 - pKnight->getContentSize().width / 2;
    // Start and end share the same x, and 358 - 30 is already 328, so the final move of WalkOut
    // leaves the knight where he is. He just comes down in the middle.
    WalkOut(pKnight, engine::Vec2(kx, 358), engine::Vec2(kx, 328));
    // Here the portal leaves upwards by 100 instead of to the left, and StartBg isn't part of the
    // sequence.
    portal->runAction(engine::Sequence::create(
        {engine::FadeIn::create(0.8f), engine::DelayTime::create(0.5f),
         engine::MoveBy::create(2.0f, engine::Vec2(0, 100)),
         engine::CallFuncN::create([this](engine::Node* n) { ObjctMoveFinished(n); })}));

    FieldGuide(false, false, "Left! Right!", 1);
    // The walk frames are started directly. HeroWalk would stop the entry begun above and put the
    // knight at the battle position.
    pKnight->runAction(gameshared::FramesForever(
        {KnightWalkFrame(1), KnightWalkFrame(2), KnightWalkFrame(3), KnightWalkFrame(2)}, 0.2f));

    // The mark blinks in an endless 0.4 s loop from the start and is hidden by its visible flag.
    // Showing it later takes no more than setVisible, as the loop looks after the opacity.
    pStunMark = AddSprite(this, "Miss.png", 5);
    pStunMark->setPosition(197 - pStunMark->getContentSize().width / 2, 420);
    pStunMark->setOpacity(0);
    pStunMark->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeIn::create(0.1f), engine::DelayTime::create(0.2f), engine::FadeOut::create(0.1f)})));
    pStunMark->setVisible(false);

    GameHelperData* d = records::HelperData();
    // Without a record the best counts as 0, so the guide below is shown.
    int best = d ? d->Ms : 0;
    // A negative best resets; one above the display range is kept (it is a
    // real score and would be lost with the next save).
    if (best < 0) {
        best = 0;
        if (d) d->Ms = 0;
    }
    // The guide is for players whose best is 15 or less; from 16 on it is not created.
    if (best <= 15) {
        // Under the knight (z 6), who stands in front of it.
        engine::Sprite* guide = AddSprite(this, "ManGameGuide.png", 5);
        guide->setPosition(197 - guide->getContentSize().width / 2, 327);
        guide->setOpacity(0);
        engine::LabelTTF* label =
            Commons::CreateTextLabel(fight::Text("atk_area"), Commons::GetFontName(), 11);
        label->setAnchorPoint(engine::Vec2(0, 0));
        label->setPosition(guide->getContentSize().width / 2 - label->getContentSize().width / 2,
                           guide->getContentSize().height - label->getContentSize().height - 8);
        label->setOpacity(0);
        guide->addChild(label, 1);
        // Guide and label each get their own copy of the fade, since an action belongs to one
        // node. Both start at opacity 0, appear after 2 s, stay for 10 s and are transparent again
        // at 14 s.
        for (engine::Node* n : {static_cast<engine::Node*>(guide), static_cast<engine::Node*>(label)}) {
            n->runAction(
                engine::Sequence::create({engine::DelayTime::create(2.0f), engine::FadeIn::create(1.0f),
                                          engine::DelayTime::create(10.0f), engine::FadeOut::create(1.0f)}));
        }
    }
}

void Game::MakeMiniWoManHero() {
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);
    pWizard = AddSprite(this, WizardWalkFrame(1), 6);

    engine::Sprite* portal = AddPortal(this, engine::Vec2(0, 315));
    pWizard->setPosition(portal->getContentSize().width / 2 - pWizard->getContentSize().width / 2, 358);
    pWizard->runAction(
        engine::Sequence::create({engine::DelayTime::create(0.8f),
                                  engine::Spawn::create({engine::MoveBy::create(0.5f, engine::Vec2(0, -30)),
                                                         engine::FadeIn::create(0.5f)}),
                                  engine::MoveTo::create(1.5f, engine::Vec2(50, 328))}));
    // StartBg is called at 0.8 + 0.5 + 1.0 = 2.3 s, half a second before the wizard reaches her
    // place at 2.8 s. ObjctMoveFinished comes last because it ends the portal's part.
    portal->runAction(engine::Sequence::create(
        {engine::FadeIn::create(0.8f), engine::DelayTime::create(0.5f),
         engine::MoveBy::create(1.0f, engine::Vec2(0, 10)),
         engine::CallFuncN::create([this](engine::Node* n) { StartBg(n); }),
         engine::CallFuncN::create([this](engine::Node* n) { ObjctMoveFinished(n); })}));

    FieldGuide(false, false, "Jump! Jump! Jump!", 1);
    // WizardAniWalk fills the animation passed to it. HeroinWalk is not used here because its
    // stopAllActions would cut off the entry above.
    engine::Animation* walk = engine::Animation::create();
    records::Helper()->WizardAniWalk(walk);
    walk->setDelayPerUnit(0.2f);
    pWizard->runAction(engine::RepeatForever::create(engine::Animate::create(walk)));
}

void Game::HeroSetDefaultLocation() {
    if (!pKnight) return;
    // The form is compared as stored, so 0 is treated like form 1 and stands at x 90. Forms from 2
    // up stand one unit further left. The tint then leads back to white, which clears a colour
    // left by an earlier effect.
    pKnight->setPosition(fight::KnightFormStored() < 2 ? engine::Vec2(90, 328) : engine::Vec2(89, 328));
    pKnight->runAction(engine::TintTo::create(0.1f, 255, 255, 255));
}

// Stopping comes first: it ends the previous pose and any movement, and doing it later would also
// kill the tint started by HeroSetDefaultLocation. The position is reset because a movement may
// have been cut off halfway. The frames run 1, 2, 3, 2, so a cycle takes 0.8 s, or 0.6 s at double
// speed.
void Game::HeroWalk() {
    if (!pKnight) return;
    pKnight->stopAllActions();
    HeroSetDefaultLocation();
    pKnight->runAction(gameshared::FramesForever(
        {KnightWalkFrame(1), KnightWalkFrame(2), KnightWalkFrame(3), KnightWalkFrame(2)},
        DoubleSpeed() ? 0.15f : 0.2f));
}

// Unlike HeroWalk, this leaves the position alone. If a movement is cut off here, the wizard walks
// on the spot where it stopped.
void Game::HeroinWalk() {
    if (!pWizard) return;
    pWizard->stopAllActions();
    engine::Animation* walk = engine::Animation::create();
    records::Helper()->WizardAniWalk(walk);
    walk->setDelayPerUnit(DoubleSpeed() ? 0.15f : 0.2f);
    pWizard->runAction(engine::RepeatForever::create(engine::Animate::create(walk)));
}

// The heal pose loops until something stops it; calling HeroinWalk replaces it with the walk.
void Game::HealAction() {
    if (!pWizard) return;
    pWizard->stopAllActions();
    engine::Animation* heal = engine::Animation::create();
    records::Helper()->WizardAniHeal(heal);
    heal->setDelayPerUnit(0.2f);
    pWizard->runAction(engine::RepeatForever::create(engine::Animate::create(heal)));
}

// The speed is stored in the logic object first, so it is set even when there is no enemy list.
// Then the enemies on the field are changed one by one, and an entry without a sprite or without a
// Speed action is skipped.
static void SetEnemySpeed(Game* g, float speed) {
    GameLogicManager* logic = g->pLogic ? g->pLogic : GameLogicManager::CreateInstance();
    logic->fSpeed = speed;
    if (!g->arUndead) return;
    for (std::size_t i = 0; i < g->arUndead->count(); ++i) {
        auto* e = dynamic_cast<UndeadItem*>(g->arUndead->objectAtIndex(i));
        // The enemy's data and its sprite are linked by tag: nID plus kTagUndeadBase. The sprite
        // has to be a direct child of the layer, and its motion must carry SpeedActionTag to be
        // found.
        engine::Node* s = e ? g->getChildByTag(e->nID + kTagUndeadBase) : nullptr;
        auto* a = s ? dynamic_cast<engine::Speed*>(s->getActionByTag(SpeedActionTag)) : nullptr;
        if (a) a->setSpeed(speed);
    }
}

// Enemies are slowed to a tenth, not halted: a motion with 1 s left takes 10 s.
void Game::God_Skill_Zombie_Stop() {
    SetEnemySpeed(this, 0.1f);
}

// This sets the speed to 1.0 whatever it was before; no earlier value is remembered.
void Game::God_Skill_Zombie_Release() {
    SetEnemySpeed(this, 1.0f);
}

void Game::TouchDelay(float) {
    // The menu may already be gone when the delay ends, in which case nothing happens.
    if (auto* menu = getChildByTag<engine::Menu>(kTagGuideCatcher)) menu->setEnabled(true);
}

void Game::StartAdventure(float) {
    SocialManager::CreateInstance()->AchievementsClear("21");
}
