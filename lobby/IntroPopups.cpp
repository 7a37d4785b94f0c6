// The lobby's one-button notice and its two-button popups: not enough gems,
// the start event and the tenth-floor video boost.

#include "lobby/GameShared.h"
#include "lobby/Intro.h"
#include "lobby/IntroPopupParts.h"
#include "platform/core/Audio.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "progression/MainBtnLayer.h"
#include "services/AdManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"

using namespace engine;

namespace IntroPopupParts {

// Builds the lobby's popups from shared parts and handles their buttons. ShowPopup puts up a
// one-button notice and replaces an older one, while ShowChoicePopup puts up a two-button panel
// and refuses when a popup is already there. Both register a close handler for the back key and
// set marks that the portal and back key code read, so every way of closing has to clear them. The
// choice popups pause the lobby, and their handlers resume it after the panel is gone.
void Click() {
    gameshared::Click();
}

Sprite* Portrait(float scale) {
    Sprite* portrait = Commons::CreateSprite("Dworf_Front.png");
    portrait->setAnchorPoint(Vec2(0, 0));
    portrait->setScale(scale);
    return portrait;
}

MenuItemImage* Button(bool confirm, const std::string& label, float size, Intro* target,
                      void (Intro::*fn)(RefObject*)) {
    MenuItemImage* item =
        confirm ? Commons::CreateImageMenuItem("Pink_Btn.png", "Pink_Btn_t.png", target, fn)
                : Commons::CreateImageMenuItem("Yellow_Btn.png", "Yellow_Btn_t.png", target, fn);
    item->setAnchorPoint(Vec2(0, 0));
    // Marks the confirm button; the cancel button gets no tag here.
    if (confirm) item->setTag(1);
    LabelTTF* text = Commons::CreateTextLabel(label, Commons::GetFontName(), size);
    text->setAnchorPoint(Vec2(0, 0));
    text->setColor(Color3B(100, 50, 10));
    text->setPosition(item->getContentSize().width / 2 - text->getContentSize().width / 2,
                      item->getContentSize().height / 2 - text->getContentSize().height / 2);
    item->addChild(text, 0);
    return item;
}

// Holds for a node with its anchor at the lower left and no scale: a panel of 300 by 200 goes to
// (47, 250).
Vec2 Centred(const Node* panel) {
    return Vec2(197 - panel->getContentSize().width / 2, 350 - panel->getContentSize().height / 2);
}

// The target is worked out at the call, so the panel must have its final size by then.
void SlideIn(Node* panel) {
    panel->runAction(EaseIn::create(MoveTo::create(0.3f, Centred(panel)), 2));
}

}  // namespace IntroPopupParts

using namespace IntroPopupParts;

void Intro::ShowPopup(const std::string& text) {
    // While this is set, GameStartCallback ignores taps on the portal.
    bLobbyPopupOpen = 1;
    removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    removeChildByTag(LOBBY_TAG_NOTICE_DIM, true);
    Sprite* portrait = Portrait(0.8f);
    MenuItemImage* ok = Button(true, "OK", 20, this, &Intro::PopupClose);
    Sprite* dim = Commons::CreateSprite("Bg_Pu_Dk.png");
    dim->setAnchorPoint(Vec2(0, 0));
    dim->setPosition(0, 0);
    // Background and panel share z-order 10, so the background must be added first to lie beneath
    // the panel.
    addChild(dim, 10, LOBBY_TAG_NOTICE_DIM);
    GameHelper* helper = records::Helper();
    Sprite* panel = helper->GetPopUp1BtnSprite(portrait, Text("notice"), text, ok);
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setPosition(Centred(panel));
    addChild(panel, 10, LOBBY_TAG_NOTICE_POPUP);
    SetBackKeyCloser(LOBBY_TAG_NOTICE_POPUP, &Intro::PopupClose);
    helper->bPopupOpen = true;
}

void Intro::PopupClose(RefObject* /*sender*/) {
    bLobbyPopupOpen = 0;
    records::Helper()->bPopupOpen = false;
    gameshared::PlayEffectFull("btn1.wav");
    removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    removeChildByTag(LOBBY_TAG_NOTICE_DIM, true);
    // Set by SetVideoMP, so closing the notice after the video offer sends the party into the
    // portal.
    if (bWalkAfterNotice) GoRealGameStart();
}

bool Intro::PopupShown() {
    // Judged by the nodes present, not by the marks, so a panel that sets no mark, such as the
    // consent popup, counts too.
    for (int tag : {LOBBY_TAG_CHOICE_POPUP, LOBBY_TAG_NOTICE_POPUP, LOBBY_TAG_REWARD_LIST})
        if (getChildByTag(tag)) return true;
    return false;
}

bool Intro::ShowChoicePopup(const std::string& title, const std::string& body,
                            const std::string& confirmLabel, void (Intro::*confirm)(RefObject*),
                            const std::string& cancelLabel, void (Intro::*cancel)(RefObject*), int z) {
    // Leaves everything untouched, so a caller can undo its own step on false, as
    // GameStartCallback does with the pressed portal.
    if (PopupShown()) return false;
    GamePauseAll();
    if (SoundOn()) AudioEngine::instance().playEffect("area_pass.mp3");
    Sprite* portrait = Portrait(0.5f);
    MenuItemImage* yes = Button(true, confirmLabel, 17, this, confirm);
    MenuItemImage* no = Button(false, cancelLabel, 17, this, cancel);
    GameHelper* helper = records::Helper();
    Sprite* panel = helper->GetPopUp2BtnSprite2(portrait, title, body, yes, no);
    panel->setAnchorPoint(Vec2(0, 0));
    // Starts well below its final place, and SlideIn brings it up.
    panel->setPosition(197 - panel->getContentSize().width / 2, -580);
    addChild(panel, z, LOBBY_TAG_CHOICE_POPUP);
    // The back key does the same as the cancel button.
    SetBackKeyCloser(LOBBY_TAG_CHOICE_POPUP, cancel);
    helper->bPopupOpen = true;
    bChoicePopupOpen = 1;
    SlideIn(panel);
    return true;
}

void Intro::RemoveChoicePopup(RefObject* sender) {
    Node* panel = nullptr;
    // Climbs from the pressed button to the lobby's direct child, which is the panel holding that
    // button. A null sender, as from the back key, skips the loop, and the panel is then found by
    // its tag.
    for (Node* n = dynamic_cast<Node*>(sender); n && !panel; n = n->getParent())
        if (n->getParent() == this) panel = n;
    if (panel && panel->getTag() == LOBBY_TAG_CHOICE_POPUP)
        removeChild(panel, true);
    else
        removeChildByTag(LOBBY_TAG_CHOICE_POPUP, true);
    // Another panel with this tag may remain; the marks then stay set for it.
    if (getChildByTag(LOBBY_TAG_CHOICE_POPUP)) return;
    bChoicePopupOpen = 0;
    records::Helper()->bPopupOpen = false;
}

void Intro::CloseChoicePopup(RefObject* sender) {
    RemoveChoicePopup(sender);
    Click();
}

bool Intro::NeedDiaPopup() {
    return ShowChoicePopup(Text("notice"), Text("need_cash_title"), Commons::GetStringFromKey("shop", "Shop"),
                           &Intro::GoShop, Commons::GetStringFromKey("close", "Close"),
                           &Intro::NeedDiaPopupClose, 10);
}

// The lobby stays paused while the button panel it opened over is open.
void Intro::NeedDiaPopupClose(RefObject* sender) {
    CloseChoicePopup(sender);
    if (!records::Helper()->bPanelShown) GameResumeAll();
}

void Intro::GoShop(RefObject* sender) {
    // The popup is closed and its marks cleared before the button panel is asked to open the
    // store.
    EventClose(sender);
    if (auto* deck = getChildByTag<MainBtnLayer>(LOBBY_TAG_MAIN_BTN)) deck->TouchNudgeStore(nullptr);
}

bool Intro::EventPopup() {
    return ShowChoicePopup(Text("start_event_title"), Text("start_event_desc"),
                           Commons::GetStringFromKey("shop", "Shop"), &Intro::GoEvent,
                           Commons::GetStringFromKey("close", "Close"), &Intro::EventClose, 8);
}

void Intro::EventClose(RefObject* sender) {
    CloseChoicePopup(sender);
    GameResumeAll();
}

void Intro::GoEvent(RefObject* sender) {
    EventClose(sender);
    if (auto* deck = getChildByTag<MainBtnLayer>(LOBBY_TAG_MAIN_BTN)) deck->TouchTreasureBtn(nullptr);
}

bool Intro::VideoMPPopup() {
    // "SKIP" still starts the battle; it just leaves out the video and the boost.
    return ShowChoicePopup(Text("notice"), Text("video_skill"), "PLAY", &Intro::SetVideoMP, "SKIP",
                           &Intro::VideoMPClose, 8);
}

void Intro::VideoMPClose(RefObject* sender) {
    // The portal stays pressed while the heroes walk, so a tap during the
    // walk neither reopens the offer nor opens a panel; only when there is
    // nobody to walk is it released.
    if (!getChildByTag(LOBBY_TAG_KNIGHT)) bPotalPressed = 0;
    CloseChoicePopup(sender);
    GameResumeAll();
    // Comes after the resume, since the walk consists of actions on the lobby's figures.
    GoRealGameStart();
}

void Intro::SetVideoMP(RefObject* sender) {
    GameHelper* helper = records::Helper();
    CloseChoicePopup(sender);
    GameResumeAll();
    helper->bVideoBoost = true;
    AudioEngine::instance().pauseBackgroundMusic();
    AdManager::CreateInstance()->ShowVideoReward();
    // Unlike "SKIP", this path does not start the walk itself: PopupClose does, once the player
    // confirms the notice.
    bWalkAfterNotice = 1;
    ShowPopup(Text("iap_sucess"));
}
