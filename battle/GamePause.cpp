// Game: freezing and unfreezing the battle, the back key, the guide banner,
// the notice popup and the battle's popups that no flow opens.

#include "battle/BattleAccess.h"
#include "battle/Game.h"
#include "battle/GameFight.h"
#include "battle/GameLogicManager.h"
#include "economy/StoreLinks.h"
#include "lobby/GameShared.h"
#include "lobby/Intro.h"
#include "lobby/StoryLayer.h"
#include "platform/core/Audio.h"
#include "platform/core/Settings.h"
#include "platform/core/Values.h"
#include "platform/scene/Director.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Resources.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "progression/MainBtnLayer.h"
#include "services/SocialManager.h"
#include "state/GameApp.h"
#include "state/GameHelper.h"
#include "state/records/HeroData.h"
#include "state/rules/HeroManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"

namespace {

void Click() {
    gameshared::PlayEffectFull("btn1.wav");
}

// Pauses or resumes a hero together with its curse icon. The icon is a child node with its own
// actions, so it gets its own call; without that it would go on animating over a frozen hero. A
// null hero is accepted, since a battle may have just one of the two.
void SetHeroPaused(engine::Node* hero, bool paused) {
    if (!hero) return;
    engine::Node* curse = hero->getChildByTag(kTagCurseIcon);
    if (paused) {
        hero->pauseSchedulerAndActions();
        if (curse) curse->pauseSchedulerAndActions();
    } else {
        hero->resumeSchedulerAndActions();
        if (curse) curse->resumeSchedulerAndActions();
    }
}

// The file name comes from the selected hero's number: 3 gives "God03_stand01.png". Without hero
// data it falls back to hero 1.
std::string Portrait() {
    HeroManager* heroes = HeroManager::CreateInstance();
    const int n = heroes->pHeroData ? heroes->pHeroData->nSelectedHero : 1;
    return "God0" + Commons::IntToString(n) + "_stand01.png";
}

// Centres by hand because the label is anchored at its lower left corner: on a parent 100 wide, a
// label 40 wide lands at x 50 - 20 = 30. The parent needs its final size before this call, as the
// position is not worked out again.
engine::LabelTTF* CentredLabel(engine::Node* on, const std::string& text, float size,
                               const engine::Color3B& colour) {
    engine::LabelTTF* label = Commons::CreateTextLabel(text, Commons::GetFontName(), size);
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setColor(colour);
    label->setPosition(on->getContentSize().width / 2 - label->getContentSize().width / 2,
                       on->getContentSize().height / 2 - label->getContentSize().height / 2);
    on->addChild(label, 0);
    return label;
}

}  // namespace

// Freezes the layer's own timers first and then each moving node by itself. It does not record who
// asked for the freeze; FieldGuide notes that in bGuidePaused before it calls here.
void Game::GamePauseAll() {
    bPause = true;
    pauseSchedulerAndActions();
    SetHeroPaused(pKnight, true);
    SetHeroPaused(pWizard, true);
    StopBg(nullptr);
    if (pPortal) pPortal->pauseSchedulerAndActions();
    if (pBgBase) pBgBase->pauseSchedulerAndActions();
    if (arUndead) {
        for (std::size_t i = 0; i < arUndead->count(); ++i) {
            // arUndead holds enemy records, not sprites. The sprite is found by its tag, nID +
            // kTagUndeadBase, so with a base of 100 enemy 7 is the child tagged 107. A record
            // without a sprite is passed over.
            auto* item = arUndead->at<UndeadItem>(i);
            if (!item) continue;
            if (engine::Node* s = getChildByTag(item->nID + kTagUndeadBase)) s->pauseSchedulerAndActions();
        }
    }
    if (arAttack) {
        for (std::size_t i = 0; i < arAttack->count(); ++i) {
            if (auto* n = arAttack->at<engine::Node>(i)) n->pauseSchedulerAndActions();
        }
    }
}

// Lifts the whole freeze, whoever made it, and drops the banner's claim to it. A caller that must
// respect another freeze has to check first, as FieldGuideClose does with bGuidePaused and
// OnBackKey with bPause.
void Game::GameResumeAll() {
    bPause = false;
    bGuidePaused = false;
    resumeSchedulerAndActions();
    SetHeroPaused(pKnight, false);
    SetHeroPaused(pWizard, false);
    StartBg(nullptr);
    if (pPortal) pPortal->resumeSchedulerAndActions();
    if (pBgBase) pBgBase->resumeSchedulerAndActions();
    if (arUndead) {
        for (std::size_t i = 0; i < arUndead->count(); ++i) {
            auto* item = arUndead->at<UndeadItem>(i);
            if (!item || item->bIceHeld) continue;  // the ice freeze holds it until its end
            if (engine::Node* s = getChildByTag(item->nID + kTagUndeadBase)) s->resumeSchedulerAndActions();
        }
    }
    if (arAttack) {
        for (std::size_t i = 0; i < arAttack->count(); ++i) {
            if (auto* n = arAttack->at<engine::Node>(i)) n->resumeSchedulerAndActions();
        }
    }
    // Magic is allowed again after every resume, whatever the flag held before the freeze.
    if (pLogic) pLogic->bMagicOK = true;
}

// Hands over to the story layer's pause panel. Nothing is frozen in this method, and without a
// story layer the request is dropped.
void Game::OpenPause() {
    if (pStoryLayer) pStoryLayer->GoPause(PAUSE_MODE_BATTLE);
}

void Game::GamePause() {
    OpenPause();
}

// One press deals with one thing, tested in a fixed order: pause panel, popup, side panel, and a
// new pause panel when none of them is open. Each branch returns, so closing a popup cannot open
// the pause panel in the same press.
void Game::OnBackKey() {
    GameHelper* helper = records::Helper();
    if (helper->bPausePanelOpen) {
        if (pStoryLayer) pStoryLayer->PauseRight(nullptr);
        return;
    }
    if (helper->bPopupOpen) {
        // bPopupOpen is shared by the story layer's popup and this layer's notice. The story layer
        // is asked first; if it shows none, the notice and its dimmer are removed here. The flag
        // falls in both cases, or the next press would be spent on a popup that is gone.
        if (pStoryLayer && pStoryLayer->StoryPopupShow()) {
            pStoryLayer->GameBack();
        } else {
            removeChildByTag(kTagNoticePopup);
            removeChildByTag(kTagNoticeDim);
        }
        helper->bPopupOpen = false;
        return;
    }
    if (helper->bPanelShown) {
        if (auto* layer = getChildByTag<MainBtnLayer>(kTagMainBtnLayer)) layer->TouchCloseBtn(nullptr);
        // A refused close (a purchase under way) keeps the battle paused.
        if (bPause && !helper->bPanelShown) GameResumeAll();
        return;
    }
    GamePause();
}

// Shows a text banner, replacing the one on screen. It fades in for 0.3 s, holds for the given
// seconds and fades out for 0.3 s, so 4 seconds make 4.6 in all. With pause set the battle is
// frozen as well, and the end of the fade does not lift that: the tap catcher calls
// FieldGuideClose for it.
void Game::FieldGuide(bool pause, bool large, const std::string& text, int seconds) {
    removeChildByTag(kTagGuideBanner);
    removeChildByTag(kTagGuideCatcher);

    if (pause) {
        // The banner owns the freeze only when nothing else froze the layer
        // (a banner it replaces may have owned it already).
        if (!isPausedNode()) bGuidePaused = true;
        // Has to follow the isPausedNode test above. Once this call has paused the layer, the test
        // could no longer tell the banner's own freeze from an earlier one, and bGuidePaused would
        // stay unset.
        GamePauseAll();
        // An invisible button with the same picture for both states serves as the tap area. It
        // lies at order 8, above the banner at 6, so that a tap on the banner reaches it too.
        engine::MenuItemImage* blank = Commons::CreateImageMenuItem(
            "BlankBtn.png", "BlankBtn.png", [this](engine::RefObject* s) { FieldGuideClose(s); });
        blank->setAnchorPoint(engine::Vec2(0, 0));
        blank->setPosition(0, 0);
        engine::Menu* catcher = engine::Menu::create({blank});
        catcher->setPosition(0, 300);
        addChild(catcher, 8, kTagGuideCatcher);
    }

    engine::Sprite* banner = Commons::CreateSprite(large ? "Warning_bg.png" : "Warning_bg_S.png");
    banner->setAnchorPoint(engine::Vec2(0, 0));
    // 197 is half of the 394 wide layout, so a banner 300 wide starts at x 47.
    banner->setPosition(197 - banner->getContentSize().width / 2, 440);
    addChild(banner, 6, kTagGuideBanner);

    // Large banners give the text a fixed box of 330 by 80, centred both ways, to hold several
    // lines. Small ones let the label take the size of its text. Either way the position below
    // uses the resulting size.
    engine::LabelTTF* label =
        large ? Commons::CreateTextLabel(text, Commons::GetFontName(), 12, engine::Size(330, 80),
                                         engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER)
              : Commons::CreateTextLabel(text, Commons::GetFontName(), 12);
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setColor(engine::Color3B(250, 250, 255));
    label->setPosition(banner->getContentSize().width / 2 - label->getContentSize().width / 2,
                       banner->getContentSize().height / 2 - label->getContentSize().height / 2);
    banner->addChild(label, 0);

    // Starts transparent because the first action is a fade-in. The banner is added after
    // GamePauseAll has run and is not among the nodes it pauses, so its fades play while the
    // battle stands still.
    banner->setOpacity(0);
    banner->runAction(engine::Sequence::create(
        {engine::FadeIn::create(0.3f), engine::DelayTime::create(static_cast<float>(seconds)),
         engine::FadeOut::create(0.3f),
         engine::CallFuncN::create([this](engine::Node* n) { ObjctMoveFinished(n); })}));
}

// Puts up a one-button notice over a dimmer, replacing an earlier notice. The battle is not frozen
// here; a caller that needs that has to do it itself.
void Game::ShowPopup(const std::string& text) {
    removeChildByTag(kTagNoticePopup);
    removeChildByTag(kTagNoticeDim);

    engine::Sprite* portrait = Commons::CreateSprite(Portrait());
    portrait->setScale(0.5f);
    portrait->setAnchorPoint(engine::Vec2(0, 0));

    engine::MenuItemImage* ok = Commons::CreateImageMenuItem("Pink_Btn.png", "Pink_Btn_t.png",
                                                             [this](engine::RefObject* s) { PopupClose(s); });
    ok->setAnchorPoint(engine::Vec2(0, 0));
    CentredLabel(ok, "OK", 20, engine::Color3B(100, 50, 10));

    engine::Sprite* dim = Commons::CreateSprite("Bg_Pu_Dk.png");
    dim->setAnchorPoint(engine::Vec2(0, 0));
    dim->setPosition(197 - dim->getContentSize().width / 2, 350 - dim->getContentSize().height / 2);
    // The dimmer and the panel share order 11, so the order of adding decides: the dimmer goes in
    // first to lie beneath the panel.
    addChild(dim, 11, kTagNoticeDim);

    GameHelper* helper = records::Helper();
    engine::Sprite* panel =
        helper->GetPopUp1BtnSprite(portrait, Commons::GetStringFromKey("notice", "notice"), text, ok);
    if (panel) {
        panel->setAnchorPoint(engine::Vec2(0, 0));
        // Keeps the top edge at y 700 whatever the height: a panel 300 high is placed at y 400.
        panel->setPosition(197 - panel->getContentSize().width / 2, 700 - panel->getContentSize().height);
        addChild(panel, 11, kTagNoticePopup);
    }
    // Set even when no panel could be built, because the dimmer is already on the layer and the
    // back key relies on this flag to remove it.
    helper->bPopupOpen = true;
}

void Game::PopupClose(engine::RefObject*) {
    records::Helper()->bPopupOpen = false;
    Click();
    removeChildByTag(kTagNoticePopup);
    removeChildByTag(kTagNoticeDim);
}

// --- popups and operations that no flow of the game opens ---

namespace {

// The layer's tag-100 child that is a popup, not the sprite of enemy 0.
engine::Node* PopupAt100(Game* game) {
    for (engine::Node* child : game->getChildren()) {
        if (child->getTag() != kTagUndeadBase) continue;
        // An enemy with nID 0 has a sprite under this same tag, so the tag alone cannot tell the
        // two apart. While such a record is in arUndead no child is returned, which keeps callers
        // from removing an enemy's sprite as if it were a popup.
        bool enemy = false;
        if (game->arUndead) {
            for (std::size_t i = 0; i < game->arUndead->count() && !enemy; ++i) {
                auto* item = game->arUndead->at<UndeadItem>(i);
                enemy = item && item->nID == 0;
            }
        }
        if (!enemy) return child;
    }
    return nullptr;
}

// The callback keeps the plain Game pointer, so a button must not outlive the layer. The callers
// see to that by placing the buttons in panels that are children of the layer.
engine::MenuItemImage* Button(Game* game, const std::string& normal, const std::string& pressed,
                              void (Game::*fn)(engine::RefObject*)) {
    engine::MenuItemImage* item =
        Commons::CreateImageMenuItem(normal, pressed, [game, fn](engine::RefObject* s) { (game->*fn)(s); });
    item->setAnchorPoint(engine::Vec2(0, 0));
    return item;
}

}  // namespace

void Game::AndroidGamePopup() {
    GameHelper* helper = records::Helper();
    removeChildByTag(kTagNoticePopup);
    engine::Sprite* icon = Commons::CreateSprite("google_play.png");
    icon->setScale(0.5f);
    icon->setAnchorPoint(engine::Vec2(0, 0));
    engine::MenuItemImage* achieve =
        Button(this, "Android_Achieve_btn.png", "Android_Achieve_btn_t.png", &Game::GoAchieve);
    engine::MenuItemImage* rank =
        Button(this, "Android_Rank_btn.png", "Android_Rank_btn_t.png", &Game::GoRank);
    engine::MenuItemImage* login =
        Button(this, "android_login.png", "android_login_t.png", &Game::GoGoogleLogInOut);
    // The caption reflects the sign-in state at the moment of opening and is not updated later.
    // That is enough, since GoGoogleLogInOut closes the popup after switching.
    CentredLabel(login, SocialManager::CreateInstance()->isSignInPlus() ? "Log Out" : "Sign In", 10,
                 engine::Color3B(255, 255, 255));
    engine::MenuItemImage* close = Button(this, "Popup_X.png", "Popup_X_t.png", &Game::AndroidGameClose);
    // The helper takes one button, here the achievements one; the other three go into a separate
    // menu on the panel. Without a panel the method ends before bPopupOpen is set, as nothing was
    // added to the layer.
    engine::Sprite* panel = helper->GetPopUp1BtnSprite(icon, "Google Play Game", "", achieve);
    if (!panel) return;
    engine::Menu* menu = engine::Menu::create({rank, login, close});
    rank->setPosition(panel->getContentSize().width / 2 - rank->getContentSize().width / 2, 60);
    login->setPosition(panel->getContentSize().width / 2 - login->getContentSize().width / 2, 105);
    close->setPosition(panel->getContentSize().width - close->getContentSize().width,
                       panel->getContentSize().height - close->getContentSize().height);
    menu->setPosition(0, 0);
    panel->addChild(menu);
    panel->setAnchorPoint(engine::Vec2(0, 0));
    panel->setPosition(197 - panel->getContentSize().width / 2, 350 - panel->getContentSize().height / 2);
    addChild(panel, 10, kTagNoticePopup);
    helper->bPopupOpen = true;
}

// Serves the X button and also ends the three service actions, which pass null because the sender
// is not used.
void Game::AndroidGameClose(engine::RefObject*) {
    records::Helper()->bPopupOpen = false;
    Click();
    removeChildByTag(kTagNoticePopup);
    removeChildByTag(kTagNoticeDim);
}

void Game::GoAchieve(engine::RefObject*) {
    records::Helper()->bServicesOpen = true;
    SocialManager::CreateInstance()->ShowAchievements();
    AndroidGameClose(nullptr);
}

void Game::GoRank(engine::RefObject*) {
    records::Helper()->bServicesOpen = true;
    SocialManager* social = SocialManager::CreateInstance();
    // The score is sent before the board is opened. The coin total is printed without decimals, so
    // 1234.0 goes out as "1234".
    social->RecordScore(Commons::FormatText("%.0f", records::Money()->nCoin), "G");
    social->ShowLeaderboard();
    AndroidGameClose(nullptr);
}

void Game::GoGoogleLogInOut(engine::RefObject*) {
    // Asks for the state again at the tap instead of trusting the caption, which was fixed when
    // the popup opened.
    SocialManager* social = SocialManager::CreateInstance();
    if (social->isSignInPlus())
        social->GooglePlusLogOut();
    else
        social->GooglePlusLogIn();
    AndroidGameClose(nullptr);
}

// Asks whether to quit. This panel goes under kTagTalkBlocker, not under the notice tag, so
// AndroidGameClose2 and not PopupClose is its counterpart.
void Game::AndroidGameClosePopup() {
    removeChildByTag(kTagTalkBlocker);
    engine::Sprite* portrait = Commons::CreateSprite(Portrait());
    portrait->setScale(0.5f);
    portrait->setAnchorPoint(engine::Vec2(0, 0));
    engine::MenuItemImage* quit = Button(this, "Pink_Btn.png", "Pink_Btn_t.png", &Game::GoFinishClose);
    CentredLabel(quit, "OK", 20, engine::Color3B(100, 50, 10));
    engine::MenuItemImage* cancel =
        Button(this, "Yellow_Btn.png", "Yellow_Btn_t.png", &Game::AndroidGameClose2);
    CentredLabel(cancel, Commons::GetStringFromKey("cancel", "cancel"), 20, engine::Color3B(100, 50, 10));
    engine::Sprite* panel = records::Helper()->GetPopUp2BtnSprite2(
        portrait, Commons::GetStringFromKey("notice", "notice"),
        Commons::GetStringFromKey("game_over_q", "game_over_q"), quit, cancel);
    if (!panel) return;
    panel->setAnchorPoint(engine::Vec2(0, 0));
    panel->setPosition(197 - panel->getContentSize().width / 2, 350 - panel->getContentSize().height / 2);
    addChild(panel, 11, kTagTalkBlocker);
    records::Helper()->bPopupOpen = true;
}

void Game::GoFinishClose(engine::RefObject*) {
    // The signature "()V" means a host method without arguments or result. Nothing is saved on
    // this side before the call.
    Commons::CallHostVoid("GoFinishClose", "()V", {});
}

void Game::AndroidGameClose2(engine::RefObject*) {
    GameHelper* helper = records::Helper();
    helper->bPopupOpen = false;
    // The pause panel's flag is cleared as well; left set, it would make OnBackKey send the next
    // press to PauseRight.
    helper->bPausePanelOpen = false;
    Click();
    removeChildByTag(kTagTalkBlocker);
}

void Game::GoClosePopup(engine::RefObject*) {
    if (engine::Node* popup = PopupAt100(this)) popup->removeFromParentAndCleanup(true);
    AndroidGameClosePopup();
}

// Closes the popup and nothing more: a freeze of the battle stays until GameResumeAll is called.
void Game::GameResume(engine::RefObject*) {
    records::Helper()->bPopupOpen = false;
    Click();
    if (engine::Node* popup = PopupAt100(this)) popup->removeFromParentAndCleanup(true);
}

// A polling timer. "nothing_data" is the default text and means there is no answer yet, so the
// timer keeps running. Any other answer stops it, and "main" also leaves for the lobby.
void Game::PauseCheck(float) {
    const std::string answer =
        Commons::CallHostText("GoPauseCheck", "()Ljava/lang/String;", {}, "nothing_data");
    if (answer == "nothing_data") return;
    unschedule(&Game::PauseCheck);
    if (answer == "main") GoMain(nullptr);
}

// Leaves the battle without a result: the coins are saved, but the floor number is not raised as
// it is in GoBack.
void Game::GoMain(engine::RefObject*) {
    records::Money()->SaveData();
    records::Helper()->bLobbyVisited = true;
    records::Helper()->bInBattle = false;
    ToLobby();
}

void Game::GoReview(engine::RefObject* sender) {
    // The store page: the same setting as the pause panel's review button.
    Commons::OpenURL(StoreLinks::OwnStorePage());
    GameHelper* helper = records::Helper();
    helper->bReviewShowing = false;
    records::HelperData()->bReview = true;
    helper->bPopupOpen = false;
    Click();
    // Removes child 30 from the node that sent the event. A null sender, or one that is not a
    // node, gives a null cast and is skipped.
    if (auto* node = dynamic_cast<engine::Node*>(sender)) node->removeChildByTag(30);
}

void Game::DoneReview(engine::RefObject*) {}

void Game::ShowHealGuide() {}

void Game::GoBackRealMain() {}

void Game::KeyGuide() {
    ClearMemory();
}

void Game::KeyGuideReal() {
    CreateStory("guide", 3);
}

// Frees cached resources that are not in use and then writes all game data, so KeyGuide, which
// calls this, saves too.
void Game::ClearMemory() {
    engine::PurgeUnusedCaches();
    GameApp::SaveDataAll();
}
