// Intro: the portal tap, the party's walk into the portal, the switch to the
// battle and the device back key.

#include "battle/Game.h"
#include "lobby/Intro.h"
#include "lobby/IntroRecords.h"
#include "lobby/StoryLayer.h"
#include "platform/core/Audio.h"
#include "platform/scene/Action.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "progression/MainBtnLayer.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/rules/RecordAccess.h"

namespace {

// Move to the target, then fade out while rising 30 points.
engine::FiniteTimeAction* IntoPortal(float seconds, const engine::Vec2& target) {
    return engine::Sequence::create(
        {engine::MoveTo::create(seconds, target),
         engine::Spawn::create({engine::FadeOut::create(1.0f), engine::MoveBy::create(1.0f, {0, 30})})});
}

engine::Action* WalkForever(engine::Animation* animation) {
    animation->setDelayPerUnit(0.2f);
    return engine::RepeatForever::create(engine::Animate::create(animation));
}

std::string KnightWalkFrame(int n) {
    KnightData* knight = records::Knight();
    int k = knight ? knight->nSelectKnight : 1;
    if (k < 1 || k > 8) k = 1;
    return "F" + Commons::IntToString(k) + "_man_walk_" + Commons::IntToString(n) + ".png";
}

using gameshared::Click;

}  // namespace

void Intro::GameStartCallback(engine::RefObject*) {
    if (bPotalPressed) return;
    // An ignored tap leaves the portal free.
    if (bIntroWalk || bLobbyPopupOpen) return;
    bPotalPressed = 1;
    Click();
    if (records::Floor() % 10 != 0)
        GoRealGameStart();
    else if (!VideoMPPopup())
        bPotalPressed = 0;
}

void Intro::GoRealGameStart() {
    auto* knight = getChildByTag<engine::Sprite>(LOBBY_TAG_KNIGHT);
    auto* wizard = getChildByTag<engine::Sprite>(LOBBY_TAG_WIZARD);
    if (!knight || !wizard || !pPortalItem) {
        // Nobody to walk: the portal stays usable.
        bPotalPressed = 0;
        return;
    }
    const engine::Vec2 p = pPortalItem->getPosition();
    const engine::Vec2 target(
        p.x + pPortalItem->getContentSize().width / 2 - knight->getContentSize().width / 2, p.y);

    EnergyData* energy = records::Energy();
    if (energy && energy->bHasP) {
        if (engine::Node* pet = getChildByTag(LOBBY_TAG_PET)) pet->runAction(IntoPortal(1.0f, target));
    }

    knight->stopAllActions();
    wizard->stopAllActions();
    engine::Animation* knightWalk = engine::Animation::create();
    for (int n : {1, 2, 3, 2}) knightWalk->addSpriteFrameWithFileName(KnightWalkFrame(n));
    knight->runAction(WalkForever(knightWalk));
    engine::Animation* wizardWalk = engine::Animation::create();
    records::Helper()->WizardAniWalk(wizardWalk);
    wizard->runAction(WalkForever(wizardWalk));

    // The battle's images are decoded while the party walks.
    Game::PreloadBattle(records::Floor());
    knight->runAction(IntoPortal(1.0f, target));
    wizard->runAction(engine::Sequence::create(
        {IntoPortal(1.5f, target),
         engine::CallFuncN::create([this](engine::Node* n) { GoGameSceneReal(n); })}));
}

void Intro::GoGameSceneReal(engine::Node*) {
    records::Helper()->bPopupOpen = false;
    if (engine::Scene* battle = Game::CreateScene()) engine::Director::getInstance()->replaceScene(battle);
}

namespace {

// The close handler of the popup on top, judged from the lobby's marks and
// nodes; null when none is recognised.
Intro::PopupCloser InferCloser(Intro* layer) {
    GameHelper* helper = records::Helper();
    if (layer->getChildByTag(LOBBY_TAG_REWARD_LIST)) return &Intro::RewardPopupClose;
    if (layer->bChoicePopupOpen) {
        engine::Node* panel = layer->getChildByTag(LOBBY_TAG_CHOICE_POPUP);
        if (!panel) return nullptr;
        if (layer->bPotalPressed) return &Intro::VideoMPClose;  // SKIP
        if (helper->bReviewShowing) return &Intro::ReviewClose;
        if (panel->getZOrder() == 10) return &Intro::NeedDiaPopupClose;
        return &Intro::EventClose;  // the event and show-off closers do the same
    }
    if (layer->getChildByTag(LOBBY_TAG_NOTICE_POPUP))
        return layer->bLobbyPopupOpen ? &Intro::PopupClose : &Intro::AndroidGameClose2;
    return nullptr;
}

}  // namespace

void Intro::OnBackKey() {
    GameHelper* helper = records::Helper();
    if (helper->bPausePanelOpen) {
        if (pStoryLayer) pStoryLayer->PauseRight(nullptr);
        return;
    }

    if (helper->bPopupOpen) {
        // A story page on the overlay lies above every lobby popup.
        if (pStoryLayer && pStoryLayer->StoryPopupShow()) {
            pStoryLayer->GameBack();
            return;
        }
        if (bChoicePopupOpen) {
            // Any two-button popup closed this way keeps the review request away.
            helper->bReviewShowing = false;
            if (GameHelperData* data = records::HelperData()) data->bReview = true;
        }
        PopupCloser closer = nullptr;
        if (pBackKeyCloser && getChildByTag(nBackKeyCloserTag)) closer = pBackKeyCloser;
        if (!closer) closer = InferCloser(this);
        pBackKeyCloser = nullptr;
        nBackKeyCloserTag = 0;
        if (closer) {
            (this->*closer)(nullptr);
            return;
        }
        // Nothing recognisable on top: take the popup nodes away and free the lobby.
        removeChildByTag(LOBBY_TAG_CHOICE_POPUP, true);
        bChoicePopupOpen = 0;
        for (int tag :
             {LOBBY_TAG_NOTICE_POPUP, LOBBY_TAG_NOTICE_DIM, LOBBY_TAG_REWARD_LIST, LOBBY_TAG_REWARD_DIM})
            removeChildByTag(tag, true);
        helper->bPopupOpen = false;
        gameshared::PlayEffectFull("btn1.wav");
        if (bLobbyPopupOpen && !helper->bPanelShown) GameResumeAll();
        return;
    }

    if (!helper->bPanelShown) {
        PauseDoingFinish();
        return;
    }

    if (auto* buttons = getChildByTag<MainBtnLayer>(LOBBY_TAG_MAIN_BTN)) {
        if (buttons->bShopOpen)
            buttons->TouchCloseBtnShop(nullptr);
        else
            buttons->TouchCloseBtn(nullptr);
    }
    // A refused close (a purchase or video under way) leaves the panel open
    // and the lobby paused under it.
    if (bLobbyPopupOpen && !helper->bPanelShown) GameResumeAll();
}
