// Game: the end of a battle (clear, defeat, retreat, mini-game end), the key
// reward, the dark girl's aftermath and the closing of a guide banner.

#include <algorithm>

#include "battle/BattleAccess.h"
#include "battle/BattleActions.h"
#include "battle/Game.h"
#include "battle/GameFight.h"
#include "battle/GameLogicManager.h"
#include "lobby/Intro.h"
#include "lobby/ScenePreload.h"
#include "platform/core/Audio.h"
#include "platform/core/Saturate.h"
#include "platform/core/Values.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Particles.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "services/AdManager.h"
#include "services/SocialManager.h"
#include "state/GameHelper.h"
#include "state/records/HeroData.h"
#include "state/rules/HeroManager.h"
#include "state/rules/RecordAccess.h"

namespace {

std::vector<std::string> PortalFrames() {
    return {"portal0.png", "portal1.png", "portal2.png", "portal3.png"};
}

// The leaving or exit portal: its frames loop under action tag 40.
engine::Sprite* MakePortal(Game* game, const engine::Vec2& at, int z) {
    engine::Sprite* portal = Commons::CreateSprite("portal0.png");
    portal->setAnchorPoint(engine::Vec2(0, 0));
    portal->setPosition(at);
    // Created transparent: the caller has to run a fade-in, or the portal stays unseen while its
    // frames play.
    portal->setOpacity(0);
    game->addChild(portal, z);
    engine::Action* frames = engine::RepeatForever::create(battle::Frames(PortalFrames(), 0.05f));
    frames->setTag(SpeedActionTag);
    portal->runAction(frames);
    return portal;
}

// Two flashes of 0.4 s with a gap of 1.4 s. The second starts at 1.8 s, just when a figure moved
// by IntoPortal has faded out (0.8 + 0.5 + 0.5).
void FlashTwice(engine::Sprite* flash) {
    if (!flash) return;
    flash->runAction(engine::Sequence::create({engine::FadeIn::create(0.2f), engine::FadeOut::create(0.2f),
                                               engine::DelayTime::create(1.4f), engine::FadeIn::create(0.2f),
                                               engine::FadeOut::create(0.2f)}));
}

void FlightSound() {
    gameshared::PlayEffectFull("change_flight.wav");
}

void PortalBurst(Game* game, engine::Node* portal) {
    engine::ParticleSystem* burst = fight::Burst("Flower.plist", 2.0f, 2.0f);
    if (!burst) return;
    // The scale is given twice on purpose: once to the node and once to CentreOn, which needs the
    // same value to find the centre. Change both together.
    burst->setScale(1.5f);
    fight::CentreOn(burst, fight::Centre(portal), 1.5f);
    game->addChild(burst, 4);
}

// Wait, move into the portal, rise while fading out.
engine::ActionInterval* IntoPortal(const engine::Vec2& to) {
    // Builds a new action on every call, because one action can drive just one node. Callers
    // therefore ask for a separate one for each figure, even when the target is the same.
    return engine::Sequence::create({engine::DelayTime::create(0.8f), engine::MoveTo::create(0.5f, to),
                                     engine::Spawn::create({engine::MoveBy::create(0.5f, engine::Vec2(0, 13)),
                                                            engine::FadeOut::create(0.5f)})});
}

// The portal's own fade: in, hold, out, then disposed of.
void FadePortal(Game* game, engine::Sprite* portal) {
    // Lasts 2.3 s in all (0.8 + 1.0 + 0.5), so the portal outlives the 1.8 s of IntoPortal and is
    // gone before GoBackFail runs at 4 s.
    portal->runAction(
        engine::Sequence::create({engine::FadeIn::create(0.8f), engine::DelayTime::create(1.0f),
                                  engine::FadeOut::create(0.5f), battle::CallObjctMoveFinished(game)}));
}

// A stored best as it counts: below 0 it is 0 (and stored so); a value above
// the display range is kept.
int StoredBest(int& best) {
    if (best < 0) best = 0;
    return best;
}

void Achieve(const char* id) {
    SocialManager::CreateInstance()->AchievementsClear(id);
}

}  // namespace

// Stages the end of a won battle, unless a retreat has begun. Once CLEAR_G is set, the portal
// leads to GoBackMain and from there to GoBack. Before that the closing story plays instead, and
// FieldGuideClose sets CLEAR_G and carries the ending on.
void Game::GameClear() {
    if (bRetreat) return;
    bBattleOver = true;
    PreloadLobby();
    UpdateCounter();
    AdManager::CreateInstance()->ReadyFullAd();

    engine::Sprite* portal = MakePortal(this, engine::Vec2(0, 315), 4);
    // Sets the portal against the right edge of the 394 wide layout: one 120 wide starts at x 274.
    // The width is known only after creation, hence the second step.
    portal->setPositionX(394 - portal->getContentSize().width);

    if (records::HelperData()->CLEAR_G) {
        // The callback comes after 1 + 3 = 4 s, which is also when the dwarf below finishes: 1 s
        // of waiting, 1 s of fading in and 2 s of walking.
        portal->runAction(engine::Sequence::create(
            {engine::FadeIn::create(1.0f), engine::DelayTime::create(3.0f),
             engine::CallFuncN::create([this](engine::Node* n) { GoBackMain(n); })}));
    } else {
        portal->runAction(engine::FadeIn::create(4.0f));
        scheduleOnce(&Game::BattleEndStory1, 2.0f);
    }

    const std::string worker = records::Energy()->bDDworf ? "G_WWorker" : "WWorker";
    engine::Sprite* dwarf = Commons::CreateSprite(worker + "_1_1.png");
    dwarf->setAnchorPoint(engine::Vec2(0, 0));
    // Centres the dwarf on the portal, and order 5 puts it in front of the portal's 4, so that it
    // seems to step out of it.
    dwarf->setPosition(
        portal->getPositionX() + portal->getContentSize().width / 2 - dwarf->getContentSize().width / 2, 328);
    dwarf->setOpacity(0);
    addChild(dwarf, 5, kTagMainBtnLayer);
    dwarf->runAction(engine::RepeatForever::create(battle::Frames(
        {worker + "_1_1.png", worker + "_1_2.png", worker + "_1_3.png", worker + "_1_2.png"}, 0.2f)));
    dwarf->runAction(engine::Sequence::create({engine::DelayTime::create(1.0f), engine::FadeIn::create(1.0f),
                                               engine::MoveBy::create(2.0f, engine::Vec2(-100, 0))}));

    pClearLabel = Commons::CreateTextLabel("Clear", Commons::GetFontName(Commons::FontKey::Second), 13);
    pClearLabel->setAnchorPoint(engine::Vec2(0, 0));
    // The label is a child of the portal, so these coordinates count from the portal's corner and
    // not from the layer's.
    pClearLabel->setPosition(portal->getContentSize().width / 2 - pClearLabel->getContentSize().width / 2,
                             portal->getContentSize().height / 2 - pClearLabel->getContentSize().height / 2);
    pClearLabel->setOpacity(0);
    portal->addChild(pClearLabel, 1);
    // Blinks in an endless loop of 3 s. The label is kept in pClearLabel so that GoBackMain can
    // end the loop.
    pClearLabel->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::FadeIn::create(1.0f), engine::DelayTime::create(1.0f), engine::FadeOut::create(1.0f)})));
}

// Walks the heroes and the pet into the portal after a clear. The walk takes 1.5 s and the fade
// 0.5 s, which matches the 2 s until GoBack changes the scene; lengthen one and the other has to
// follow. The node passed in is not used.
void Game::GoBackMain(engine::Node*) {
    StopBg(nullptr);
    if (pClearLabel) {
        // The endless blinking has to stop first, or it would go on setting the opacity against
        // the final fade.
        pClearLabel->stopAllActions();
        pClearLabel->runAction(engine::FadeOut::create(1.0f));
    }
    UpdateCounter();
    if (pKnight) HeroWalk();
    if (pWizard) HeroinWalk();
    auto walkOut = [](engine::Node* n, float y, float rise) {
        n->runAction(engine::Sequence::create(
            {engine::MoveTo::create(1.5f, engine::Vec2(300, y)),
             engine::Spawn::create(
                 {engine::MoveBy::create(0.5f, engine::Vec2(0, rise)), engine::FadeOut::create(0.5f)})}));
    };
    // Both heroes walk at the knight's height so that they share one line; without a knight 328 is
    // used.
    const float knightY = pKnight ? pKnight->getPositionY() : 328;
    if (pKnight) walkOut(pKnight, knightY, 30);
    if (pWizard) walkOut(pWizard, knightY, 30);
    // The pet keeps its own height and drops by 110 while fading, where the heroes rise by 30.
    if (pPet && records::Energy()->bHasP) walkOut(pPet, pPet->getPositionY(), -110);
    if (bNoWizardBtn) Achieve("23");
    if (bNoKnightBtn) Achieve("24");
    scheduleOnce(&Game::GoBack, 2.0f);
}

// Books the won floor and leaves for the lobby. The steps depend on their order: the buff check
// needs the floor just won, while the two friend checks and the score sent need the next one.
void Game::GoBack(float) {
    StopBg(nullptr);
    StageData* stage = records::Stage();
    // A buff that began on floor nBuffB covers ten floors: begun on 20, it ends with the clear of
    // floor 29. The test is for equality, so it has to run on each clear and before the floor is
    // raised below. The saturating add keeps a huge floor number from wrapping round.
    if (stage->bBuffB && stage->nNowB == engine::SaturatingAdd(stage->nBuffB, 9)) stage->bBuffB = false;
    stage->nNowB = engine::SaturatingAdd(stage->nNowB, 1);
    SocialManager* social = SocialManager::CreateInstance();
    // nNowB already names the next floor here, so 11 and 12 mean that floors 10 and 11 were just
    // won; likewise 101 and 102 below stand for 100 and 101.
    if (stage->nNowB == 11 || stage->nNowB == 12) social->CheckB20IndieGo();
    if (stage->nNowB == 101 || stage->nNowB == 102) social->CheckB100IndieGo();
    if (pLogic) pLogic->bNewWorker = true;
    stage->SaveData();
    GameHelper* helper = records::Helper();
    helper->bLobbyVisited = true;
    helper->bInBattle = false;
    records::Money()->SaveData();
    social->RecordScore(Commons::FormatText("%d", stage->nNowB), "D");
    ToLobby();
}

// Shows a bubble flying to the knight and adds one key. The target is the knight's centre at this
// moment, so a later move is not followed; without a knight the bubble shrinks where it is.
void Game::MakeKey(const engine::Vec2& point) {
    pKeyBubble = Commons::CreateSprite("Key_Bubble.png");
    pKeyBubble->setAnchorPoint(engine::Vec2(0, 0));
    pKeyBubble->setPosition(point);
    pKeyBubble->setOpacity(0);
    addChild(pKeyBubble, 6);
    engine::Vec2 target = point;
    if (pKnight) target = fight::Centre(pKnight);
    pKeyBubble->runAction(engine::Sequence::create(
        {engine::FadeIn::create(1.0f), engine::DelayTime::create(0.2f),
         engine::Spawn::create({engine::ScaleTo::create(1.0f, 0.1f), engine::MoveTo::create(1.0f, target)}),
         engine::FadeOut::create(0.5f)}));
    // The key is counted at once, not at the end of the animation, so leaving the battle early
    // does not lose it. The sum stops at the top of the range instead of wrapping.
    records::Money()->nKey = engine::SaturatingAdd(records::Money()->nKey, 1);
}

// After the boss falls, adapts two stored enemy adjustments to the hero's strength: attack is
// weighed against the health of a small enemy, and defence against the attack of another, both at
// one level above the floor's minimum.
void Game::UndeadRealBossFinished(engine::Node* node) {
    if (node) {
        const std::string key = "b_battle_boss" + Commons::IntToString(Commons::GetRandom(false, 2)) + "e";
        ShowMiddleTalk(node, Commons::GetStringFromKey(key, "!!"), 9, 1.0f);
    }
    GameLogicManager* logic = GameLogicManager::CreateInstance();
    HeroManager* heroes = battle::Heroes();
    GameHelperData* data = records::HelperData();
    const int level = logic->GetMinLevel() + 1;

    // With attack t and enemy health u, a surplus replaces AU_HP: t 300 and u 200 give 100 + 100 =
    // 200. If the enemy is ahead by more than half of t, AU_HP shrinks: t 100 and u 180 take 50
    // off, but not below 0. In between, as with u 140, it stays as it was.
    const int t = heroes->GetHeroDataForAdjust(HERO_DATA_M_ATK);
    const int u = logic->GetHPFromLevel(UNDEAD_SMALL1, level);
    if (t > u)
        data->AU_HP = (t - u) + t / 3;
    else if (u - t > t / 2)
        data->AU_HP = std::max(0, data->AU_HP - t / 2);

    const int d = heroes->GetHeroDataForAdjust(HERO_DATA_M_DEF);
    const int k = logic->GetATKFromLevel(UNDEAD_SMALL3, level);
    if (d > k) {
        int step = 0;
        // The extra step is what the next defence level would add. The factor (n - 1) / 6 + 1 is a
        // whole-number division that grows by one every six levels. With base 10, step 2 and level
        // 6, v(6) is 22 and v(7) is 38, so the step is 16. The long long parameter keeps the
        // products in 64 bits.
        if (HeroItem* def = heroes->GetHeroDataItem(HERO_DATA_M_DEF)) {
            auto v = [def](long long n) { return def->base + def->step * n * ((n - 1) / 6 + 1); };
            step = static_cast<int>(v(def->Level + 1) - v(def->Level));
        }
        // With defence 50, enemy attack 30 and a step of 16 this gives 36. Like AU_HP it replaces
        // the old value, while the branch below reduces the old value.
        data->AU_ATK = (d - k) + step;
    } else if (k - d > d / 2) {
        data->AU_ATK = std::max(0, data->AU_ATK - d / 2);
    }

    Achieve("25");
    if (pWizard) pWizard->stopAllActions();
    if (pKnight) pKnight->stopAllActions();
}

// The way out of a battle that was not won. Mini-games branch off to their own ending. Otherwise
// the enemies stop, the heroes enter a portal at the left edge and GoBackFail follows after 4 s.
// bExitStarted keeps a second call from starting a second portal and timer.
void Game::BackBack(bool fromPause) {
    GameHelper* helper = records::Helper();
    if (helper->bMiniMan || helper->bMiniWoMan) {
        GameOverMake();
        return;
    }
    // One exit a battle.
    if (bExitStarted) return;
    bExitStarted = true;
    PreloadLobby();

    GameHelperData* data = records::HelperData();
    if (fromPause && !data->bLDF) {
        // Set before the banner is shown, so this warning appears on the first retreat from the
        // pause panel and not again. The banner does not pause, because a frozen layer would also
        // hold up the timer for GoBackFail.
        data->bLDF = true;
        FieldGuide(false, true, Commons::GetStringFromKey("lost_dia", "lost_dia"), 3);
    }
    AdManager::CreateInstance()->ReadyFullAd();

    UpdateCounter();
    bBattleOver = true;
    StopBg(nullptr);
    if (pKnight) pKnight->setFlipX(true);
    // Stops the wave timer before the enemies are halted, so no fresh one walks in among those
    // standing still.
    unschedule(&Game::MakeUndead);

    engine::Node* first = nullptr;
    if (arUndead) {
        for (std::size_t i = 0; i < arUndead->count(); ++i) {
            auto* item = arUndead->at<UndeadItem>(i);
            if (!item) continue;
            engine::Node* sprite = getChildByTag(item->nID + kTagUndeadBase);
            if (!sprite) continue;
            sprite->removeChildByTag(kTagBurnEffect);
            sprite->stopAllActions();
            // The first record that still has a sprite supplies the speaker, so just one enemy
            // talks however many are left.
            if (!first) first = sprite;
        }
    }
    if (first) LastUndeadTalk(first);

    // Tinting to white takes off any colour that an effect has left on the knight.
    if (pKnight) pKnight->runAction(engine::TintTo::create(0.1f, 255, 255, 255));
    if (pWizard) {
        // The helper fills in the frames. Since it is started by its own runAction, this animation
        // plays at the same time as the move into the portal further down.
        engine::Animation* heal = engine::Animation::create();
        helper->WizardAniHeal(heal);
        heal->setDelayPerUnit(0.15f);
        if (engine::Animate* anim = engine::Animate::create(heal)) pWizard->runAction(anim);
    }

    engine::Sprite* portal = MakePortal(this, engine::Vec2(0, 315), 5);
    // Half the portal's width serves as a layer position because this portal stands at x 0. With a
    // portal 120 wide and a knight 80 wide the knight goes to 60 - 40 = 20.
    const float mid = portal->getContentSize().width / 2;
    if (pKnight) pKnight->runAction(IntoPortal(engine::Vec2(mid - pKnight->getContentSize().width / 2, 350)));
    if (pWizard) {
        const engine::Vec2 to(mid - pWizard->getContentSize().width / 2, 350);
        pWizard->runAction(IntoPortal(to));
        // The pet uses the wizard's target, so it is sent into the portal only together with her.
        if (pPet) pPet->runAction(IntoPortal(to));
    }
    FadePortal(this, portal);
    FlashTwice(pFlash);
    FlightSound();
    PortalBurst(this, portal);
    scheduleOnce(&Game::GoBackFail, 4.0f);
}

// Shared end of BackBack and GoGameOver. The coins are saved but nNowB is left alone, so the same
// floor comes up next time.
void Game::GoBackFail(float) {
    GameHelper* helper = records::Helper();
    helper->bLobbyVisited = true;
    helper->bInBattle = false;
    records::Money()->SaveData();
    ToLobby();
}

void Game::PreloadLobby() {
    scenepreload::Lobby();
}

// The last step of GoMain, GoBack and GoBackFail. It neither saves nor touches the battle flags,
// so the callers do both before they call it.
void Game::ToLobby() {
    PreloadLobby();  // what an earlier call queued is skipped
    engine::Director::getInstance()->replaceScene(Intro::CreateScene());
}

void Game::GameOver_Delay_For_Screen(float) {
    GameOverMake();
}

void Game::GameOverMake() {
    MakeGameOver();
}

// First half of the end of a mini-game: halts the enemies and settles the best score. GoGameOver
// follows half a second later with the banner and the portal.
void Game::MakeGameOver() {
    unschedule(&Game::MakeUndead);
    engine::Node* first = nullptr;
    if (arUndead) {
        for (std::size_t i = 0; i < arUndead->count(); ++i) {
            auto* item = arUndead->at<UndeadItem>(i);
            engine::Node* sprite = item ? getChildByTag(item->nID + kTagUndeadBase) : nullptr;
            if (!sprite) continue;
            sprite->removeChildByTag(kTagBurnEffect);
            sprite->stopAllActions();
            if (!first) first = sprite;
        }
    }
    if (first) LastUndeadTalk(first);

    GameHelper* helper = records::Helper();
    GameHelperData* data = records::HelperData();
    GameLogicManager* logic = GameLogicManager::CreateInstance();
    auto best = [&](int& stored, const char* board) {
        // A tie is not a new best. A stored value below 0 is first raised to 0, so a score of 0
        // does not count as a record on a fresh board either.
        if (StoredBest(stored) < logic->nMiniScore) {
            stored = logic->nMiniScore;
            logic->bNewBest = true;
            helper->bRankGuide = true;
            SocialManager::CreateInstance()->RecordScore(Commons::FormatText("%d", logic->nMiniScore), board);
        }
    };
    if (helper->bMiniMan) best(data->Ms, "M");
    if (helper->bMiniWoMan) best(data->Ws, "W");
    // Clears every timer of the layer, including a GoGameOver still waiting from an earlier call,
    // so a repeated call restarts the half second instead of ending the game twice. It has to come
    // before scheduleOnce, or it would remove the new timer as well.
    unscheduleAllSelectors();
    scheduleOnce(&Game::GoGameOver, 0.5f);
}

// Second half of the end of a mini-game: shows the scores, opens a portal and leaves through
// GoBackFail. Timers are cleared again, to catch those started during the half second since
// MakeGameOver.
void Game::GoGameOver(float) {
    unscheduleAllSelectors();
    PreloadLobby();
    GameHelper* helper = records::Helper();
    GameHelperData* data = records::HelperData();
    GameLogicManager* logic = GameLogicManager::CreateInstance();
    const bool kick = helper->bMiniMan, jump = helper->bMiniWoMan;
    // Takes the best by value, so StoredBest works on a copy here. MakeGameOver has already
    // corrected and updated the record itself.
    auto banner = [&](int stored) {
        FieldGuide(false, true,
                   "Score : " + Commons::IntToString(logic->nMiniScore) +
                       "\nBest Score : " + Commons::IntToString(StoredBest(stored)),
                   4);
    };
    if (kick) banner(data->Ms);
    if (jump) banner(data->Ws);
    AdManager::CreateInstance()->ReadyFullAd();
    UpdateCounter();
    bBattleOver = true;
    StopBg(nullptr);
    if (kick && pKnight) pKnight->runAction(engine::TintTo::create(0.1f, 255, 255, 255));
    if (jump && pWizard) pWizard->runAction(engine::TintTo::create(0.1f, 255, 255, 255));

    engine::Sprite* portal = MakePortal(this, engine::Vec2(0, 315), 5);
    // The kick game opens the portal in the middle of the 394 wide layout and moves the knight
    // there. The jump game opens it where the wizard stands.
    if (kick)
        portal->setPositionX(197 - portal->getContentSize().width / 2);
    else if (jump && pWizard)
        portal->setPosition(pWizard->getPosition());

    if (kick) {
        if (pKnight)
            pKnight->runAction(IntoPortal(engine::Vec2(197 - pKnight->getContentSize().width / 2, 350)));
        helper->bMiniMan = false;
    }
    if (jump) {
        if (pWizard) {
            // The wizard is already at the portal, so the move of IntoPortal is left out: she
            // waits 0.8 s, then rises by 13 and fades, and is gone at 1.3 s.
            pWizard->runAction(engine::Sequence::create(
                {engine::DelayTime::create(0.8f),
                 engine::Spawn::create(
                     {engine::MoveBy::create(0.5f, engine::Vec2(0, 13)), engine::FadeOut::create(0.5f)})}));
        }
        helper->bMiniWoMan = false;
    }
    FadePortal(this, portal);
    FlashTwice(pFlash);
    FlightSound();
    PortalBurst(this, portal);
    helper->bMiniGameEnded = true;
    scheduleOnce(&Game::GoBackFail, 4.0f);
}

// Lets an enemy say one of several lines picked at random. Both endings pass the first enemy that
// still has a sprite.
void Game::LastUndeadTalk(engine::Node* node) {
    if (!node) return;
    const std::string key = "monster_q" + Commons::IntToString(Commons::GetRandom(false, 5));
    ShowMiddleTalk(node, Commons::GetStringFromKey(key, "!!"), 9, 1.0f);
}

// Removes the banner and also carries on whatever was waiting for the tap: the next guide text, a
// first retreat or a first clear. The last two are considered only when the battle is over.
void Game::FieldGuideClose(engine::RefObject*) {
    removeChildByTag(kTagGuideBanner);
    removeChildByTag(kTagGuideCatcher);
    // Only the freeze this banner made is lifted.
    if (bGuidePaused) GameResumeAll();
    bGuidePaused = false;

    GameHelperData* data = records::HelperData();
    // Comes after bGuidePaused is cleared, since the new banner freezes the battle again and sets
    // that flag for itself. The step jumps from 4 to 10 before the banner is shown, so closing
    // that one does not bring it up again.
    if (data->nBattleBtnGuideNum == 4) {
        data->nBattleBtnGuideNum = 10;
        FieldGuide(true, true, Commons::GetStringFromKey("first_field_guide6", "first_field_guide6"), 4);
        Achieve("21");
        data->MX = true;
        data->SaveData();
    }
    if (!bBattleOver) return;
    // The first retreat waits for this tap before BackBack runs. DIE_G marks it as seen, and
    // bExitStarted keeps out an exit that is already under way.
    if (bRetreat && !data->DIE_G && !bExitStarted) {
        data->DIE_G = true;
        // Old actions are stopped so that a walk still running does not pull against the move into
        // the portal.
        if (pKnight) pKnight->stopAllActions();
        if (pWizard) pWizard->stopAllActions();
        BackBack(false);
        return;
    }
    // The first clear goes on to the second part of the story once the first part is done; a
    // banner closed earlier changes nothing. From then on CLEAR_G makes GameClear take the direct
    // way through GoBackMain.
    if (bStageClear && !data->CLEAR_G && bEndStoryDone) {
        data->CLEAR_G = true;
        StopBg(nullptr);
        BattleEndStory2(0);
    }
}

// --- operations that no flow of the game invokes ---

void Game::CreateGameOver() {}

void Game::ShowPercent() {}

void Game::ScreenCapture() {
    if (pLogic && pLogic->bNewBest) BestEffect();
    scheduleOnce(&Game::CreatePostBtn, 0.3f);
}

void Game::CreatePostBtn(float) {
    removeChildByTag(kTagNoticePopup);
    removeChildByTag(kTagNoticeDim);
    engine::Sprite* dim = Commons::CreateSprite("Bg_Pu_Dk.png");
    dim->setAnchorPoint(engine::Vec2(0, 0));
    dim->setPosition(197 - dim->getContentSize().width / 2, 350 - dim->getContentSize().height / 2);
    addChild(dim, 11, kTagNoticeDim);

    // A plain node left at the layer's origin, so the positions inside it are layer positions. It
    // gathers title and menu under one tag, which lets PercentClose remove them together.
    engine::Node* panel = engine::Node::create();
    engine::LabelTTF* title =
        Commons::CreateTextLabel(Commons::GetStringFromKey("showoff", "showoff"), Commons::GetFontName(), 14);
    title->setAnchorPoint(engine::Vec2(0, 0));
    title->setPosition(197 - title->getContentSize().width / 2, 420);
    panel->addChild(title);
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(0, 0);
    const int kinds[] = {SOCIAL_TWITTER, SOCIAL_FACEBOOK, SOCIAL_EMAIL, SOCIAL_KAKAOTALK,
                         SOCIAL_KAKAOTALK + 1};
    float x = 22;
    for (int kind : kinds) {
        engine::MenuItemImage* item =
            Commons::CreateImageMenuItem("L_GameResult_Post_Bg.png", "L_GameResult_Post_Bg.png",
                                         [this](engine::RefObject* s) { PostingCallback(s); });
        item->setAnchorPoint(engine::Vec2(0, 0));
        item->setPosition(x, 340);
        // The tag carries the service's number to PostingCallback, as all five buttons share that
        // callback.
        item->setTag(kind);
        menu->addChild(item);
        // Lays the buttons out from left to right with gaps of 5: with items 60 wide they start at
        // 22, 87, 152 and so on.
        x += item->getContentSize().width + 5;
    }
    panel->addChild(menu);
    addChild(panel, 11, kTagNoticePopup);
}

void Game::PostingCallback(engine::RefObject* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // A sender that is null or not a node counts as Twitter.
    const int kind = node ? node->getTag() : SOCIAL_TWITTER;
    // The translated text is used as a format string, so each translation needs a placeholder that
    // fits the floor number.
    const std::string text =
        Commons::FormatText(Commons::GetStringFromKey("post_desc", "post_desc"), records::Floor()) +
        Commons::GetStringFromKey("share_tag", "") + " #indiegame \n" + Commons::GetDownLink();
    SocialManager::CreateInstance()->PostingSocial(kind, text);
    Commons::LogEvent("SHARE_SHOWOFF", "-");
}

void Game::PercentClose(engine::RefObject*) {
    if (battle::SoundOn()) engine::AudioEngine::instance().playEffect("btn1.wav");
    removeChildByTag(kTagNoticePopup);
    removeChildByTag(kTagNoticeDim);
}

void Game::BestEffect() {
    engine::ParticleSystem* burst = fight::Burst("Flower.plist", 0.9f, 0.9f);
    if (!burst) return;
    burst->setScale(2.0f);
    // The middle of the 394 by 700 layout; the factor 2.0 has to match the scale set on the line
    // above.
    fight::CentreOn(burst, engine::Vec2(197, 350), 2.0f);
    addChild(burst, 10);
}

void Game::GameOverShowAd() {}

// Gives magic back at once, the same flag that GameResumeAll restores after a freeze.
void Game::EnableMasic() {
    if (pLogic) pLogic->bMagicOK = true;
}
