// The game-service and cloud-save menu popups, the sign-in cover and its
// polls.

#include "lobby/GameShared.h"
#include "lobby/Intro.h"
#include "lobby/IntroSettings.h"
#include "platform/core/Audio.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "services/AdManager.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"

using namespace engine;

namespace {

using gameshared::Click;
using records::HelperData;

// One of the four buttons, its label centred across at y 9 (the sign-in
// label centred both ways, tag 40).
MenuItemImage* MenuButton(const std::string& image, const std::string& label, bool signIn, Intro* target,
                          void (Intro::*fn)(RefObject*)) {
    // The image argument is a stem from which two file names are made: "Popup_X" gives
    // "Popup_X.png" and "Popup_X_t.png", so both must exist.
    MenuItemImage* item = Commons::CreateImageMenuItem(image + ".png", image + "_t.png", target, fn);
    item->setAnchorPoint(Vec2(0, 0));
    // The close button passes an empty label and gets no text child.
    if (label.empty()) return item;
    LabelTTF* text = Commons::CreateTextLabel(label, Commons::GetFontName(), signIn ? 10.0f : 12.0f);
    text->setAnchorPoint(Vec2(0, 0));
    const Size& size = item->getContentSize();
    const float x = size.width / 2 - text->getContentSize().width / 2;
    if (signIn) {
        text->setPosition(x, size.height / 2 - text->getContentSize().height / 2);
        item->addChild(text, 0, 40);
    } else {
        text->setColor(Color3B(10, 50, 100));
        text->setPosition(x, 9);
        item->addChild(text, 0);
    }
    return item;
}

}  // namespace

// Builds both menus, with cloud choosing the icon, title and two main buttons. They share one tag
// and the bPopupOpen flag, so one cannot open over the other, and AndroidGameClose2 closes either.
void Intro::ShowMenuPopup(bool cloud) {
    GameHelper* helper = records::Helper();
    if (helper->bPopupOpen) return;
    Sprite* icon = Commons::CreateSprite(cloud ? "Cloud_icon.png" : "google_play.png");
    icon->setAnchorPoint(Vec2(0, 0));
    icon->setScale(cloud ? 1.0f : 0.5f);
    MenuItemImage* first =
        cloud ? MenuButton("Android_cloud_up_btn", Commons::GetStringFromKey("save_cloud", "save_cloud"),
                           false, this, &Intro::GoSaveCloud)
              : MenuButton("Android_Achieve_btn", Commons::GetStringFromKey("achievement", "Achievement"),
                           false, this, &Intro::GoAchieve);
    MenuItemImage* second =
        cloud ? MenuButton("Android_cloud_down_btn", Commons::GetStringFromKey("load_cloud", "load_cloud"),
                           false, this, &Intro::GoLoadCloud)
              : MenuButton("Android_Rank_btn", Commons::GetStringFromKey("leaderboard", "Leaderboard"), false,
                           this, &Intro::GoRank);
    MenuItemImage* close = MenuButton("Popup_X", "", false, this, &Intro::AndroidGameClose2);
    // The sign-in state is read once, while the popup is built. GoGoogleLogInOut closes the popup
    // after a tap, so the old label does not linger and the next popup reads the state anew.
    const bool signedIn = SocialManager::CreateInstance()->isSignInPlus();
    MenuItemImage* login =
        MenuButton("android_login", signedIn ? "Log Out" : "Sign In", true, this, &Intro::GoGoogleLogInOut);
    Sprite* panel = helper->GetPopUp2BtnSprite(icon, cloud ? "Cloud Save" : "Google Play Game", "", first,
                                               second, close, login);
    panel->setAnchorPoint(Vec2(0, 0));
    // Centres the panel on the point (197, 350): one 300 wide and 200 high gets its lower left
    // corner at (47, 250).
    panel->setPosition(197 - panel->getContentSize().width / 2, 350 - panel->getContentSize().height / 2);
    addChild(panel, 10, LOBBY_TAG_NOTICE_POPUP);
    SetBackKeyCloser(LOBBY_TAG_NOTICE_POPUP, &Intro::AndroidGameClose2);
    helper->bPopupOpen = true;
}

void Intro::AndroidGamePopup() {
    ShowMenuPopup(false);
}
void Intro::CloudPopup() {
    ShowMenuPopup(true);
}

// Also serves as the back key handler. The notice tags are shared with the refund notice, which
// adds a dim; ShowMenuPopup adds none, so for its menus the second removal finds nothing of
// theirs.
void Intro::AndroidGameClose2(RefObject* /*sender*/) {
    records::Helper()->bPopupOpen = false;
    Click();
    removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    removeChildByTag(LOBBY_TAG_NOTICE_DIM, true);
}

// bServicesOpen is raised before the service is called, so it already holds while the achievements
// come up. The click sound comes from AndroidGameClose2.
void Intro::GoAchieve(RefObject* sender) {
    records::Helper()->bServicesOpen = true;
    SocialManager::CreateInstance()->ShowAchievements();
    AndroidGameClose2(sender);
}

void Intro::GoRank(RefObject* sender) {
    records::Helper()->bServicesOpen = true;
    MoneyData* money = records::Money();
    SocialManager* social = SocialManager::CreateInstance();
    // The score goes out before the board is asked for. It is nCoin rounded to a whole number, so
    // 1234.6 is sent as "1235", and a missing money record sends "0".
    social->RecordScore(Commons::FormatText("%.0f", money ? money->nCoin : 0.0), "G");
    social->ShowLeaderboard();
    AndroidGameClose2(sender);
}

// Closes the popup by hand instead of through AndroidGameClose2, which would play the click a
// second time. It does not wait for a result of the save.
void Intro::GoSaveCloud(RefObject* /*sender*/) {
    Click();
    SocialManager::CreateInstance()->SaveDataForCloud();
    removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    removeChildByTag(LOBBY_TAG_NOTICE_DIM, true);
    records::Helper()->bPopupOpen = false;
}

// Follows the same order as GoSaveCloud: one click, the request, then the popup is taken down.
void Intro::GoLoadCloud(RefObject* /*sender*/) {
    Click();
    SocialManager::CreateInstance()->LoadDataForCloud();
    removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    removeChildByTag(LOBBY_TAG_NOTICE_DIM, true);
    records::Helper()->bPopupOpen = false;
}

// Signing in puts up the cover and starts the poll that lifts it; signing out needs neither. The
// popup closes in both cases, and the cover survives that because it has its own tag and flag.
void Intro::GoGoogleLogInOut(RefObject* sender) {
    SocialManager* social = SocialManager::CreateInstance();
    if (!social->isSignInPlus()) {
        ShowScreenForGoogle();
        social->GooglePlusLogIn();
        schedule(&Intro::CheckGoogleLoginDoingStatus, 0.5f);
    } else {
        social->GooglePlusLogOut();
    }
    AndroidGameClose2(sender);
}

// When not signed in, two polls start with different jobs: CheckGoogleLoginDoingStatus lifts the
// cover once the login call has ended, and CheckGoogleLoginStatus opens the menu once the player
// is signed in. Someone already signed in goes straight to the menu.
void Intro::GoGooglePlay(RefObject* /*sender*/) {
    SocialManager* social = SocialManager::CreateInstance();
    if (social->isSignInPlus()) {
        AndroidGamePopup();
        return;
    }
    ShowScreenForGoogle();
    social->GooglePlusLogIn();
    schedule(&Intro::CheckGoogleLoginDoingStatus, 0.5f);
    schedule(&Intro::CheckGoogleLoginStatus, 1.0f);
}

// Must be paired with HideScreenForGoogle, which brings the ad back and clears bSignInCover. A
// cover left from an earlier call is removed first, so two never stack, and z order 11 puts the
// new one above the menus at 10.
void Intro::ShowScreenForGoogle() {
    AdManager::CreateInstance()->HideAd();
    removeChildByTag(LOBBY_TAG_SIGN_IN_COVER, true);
    Sprite* cover = Commons::CreateSprite("Main_Bg.png");
    cover->setAnchorPoint(Vec2(0, 0));
    cover->setPosition(0, 0);
    addChild(cover, 11, LOBBY_TAG_SIGN_IN_COVER);
    records::Helper()->bSignInCover = true;
    // A host that never answers must not cover the lobby for good.
    scheduleOnce(&Intro::SignInCoverTimeOut, IntroSettings::SignInTimeout());
}

void Intro::HideScreenForGoogle() {
    AdManager::CreateInstance()->ShowAd();
    removeChildByTag(LOBBY_TAG_SIGN_IN_COVER, true);
    // Cleared before FloorPopups runs below, so that the popup held back for the cover finds it
    // gone.
    records::Helper()->bSignInCover = false;
    // Without this the timeout would still fire after a normal answer and run the whole uncovering
    // again.
    unschedule(&Intro::SignInCoverTimeOut);
    // A popup the floor view held back while the cover was up.
    if (pPortalItem) FloorPopups();
}

// Stops the 0.5 s poll first, otherwise a late answer would uncover the lobby a second time.
// CheckGoogleLoginStatus is not stopped, so after GoGooglePlay a late sign-in can still open the
// menu.
void Intro::SignInCoverTimeOut(float /*dt*/) {
    unschedule(&Intro::CheckGoogleLoginDoingStatus);
    HideScreenForGoogle();
}

// Asks only whether the call has ended, not how, so a failed login lifts the cover as well.
void Intro::CheckGoogleLoginDoingStatus(float /*dt*/) {
    if (!SocialManager::CreateInstance()->isLoginCallDone()) return;
    unschedule(&Intro::CheckGoogleLoginDoingStatus);
    HideScreenForGoogle();
}

// The poll is stopped before the menu is opened, so one sign-in leads to one attempt to open it.
void Intro::CheckGoogleLoginStatus(float /*dt*/) {
    if (!SocialManager::CreateInstance()->isSignInPlus()) return;
    unschedule(&Intro::CheckGoogleLoginStatus);
    AndroidGamePopup();
}
