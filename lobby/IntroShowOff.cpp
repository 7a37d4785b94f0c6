// The show-off popup with its delayed share reward, and the one-time review
// request.

#include "lobby/Intro.h"
#include "lobby/IntroPopupParts.h"
#include "lobby/IntroSettings.h"
#include "lobby/TopLayer.h"
#include "platform/core/Audio.h"
#include "platform/core/Saturate.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "progression/MainBtnLayer.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"

using namespace engine;
using namespace IntroPopupParts;

namespace {

// Cuts the fraction off towards zero, so 48.5 becomes 48.
float Whole(float v) {
    return static_cast<float>(static_cast<int>(v));
}

}  // namespace

// Returns false, with nothing changed, if a popup is already up, and true once its own is shown.
// The lobby is paused from here on, so each way out must call GameResumeAll, as GoShare and
// CloseShowOff do.
bool Intro::GoShowOff() {
    if (PopupShown()) return false;
    GamePauseAll();
    if (SoundOn()) AudioEngine::instance().playEffect("area_pass.mp3");
    const std::string font = Commons::GetFontName();

    Sprite* panel = Commons::CreateSprite("PopupBg.png");
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setPosition(0, 0);
    const float w = panel->getContentSize().width;

    Sprite* portrait = Portrait(0.5f);
    LabelTTF* title = Commons::CreateTextLabel(Text("showoff_title"), font, 15);
    title->setAnchorPoint(Vec2(0, 0));
    title->setColor(Color3B(0, 0, 0));
    const float d = portrait->getContentSize().width;
    const float x0 = Whole(w / 2 - (0.4f * d + 2 + title->getContentSize().width) / 2);
    portrait->setPosition(x0, 160);
    title->setPosition(x0 + 0.4f * d + 6, 160);
    panel->addChild(portrait);
    panel->addChild(title);

    LabelTTF* body = Commons::CreateTextLabel(Text("showoff"), font, 14, Size(254, 100),
                                              TextHAlignment::CENTER, TextVAlignment::CENTER);
    body->setAnchorPoint(Vec2(0, 0));
    body->setColor(Color3B(135, 65, 8));
    // 127 is half the label's fixed width of 254, which centres the text block on the panel.
    body->setPosition(w / 2 - 127, 62);
    panel->addChild(body);

    MenuItemImage* share = Button(true, Text("share"), 14, this, &Intro::GoShare);
    share->setTag(kInvalidTag);
    MenuItemImage* cancel = Button(false, Text("nudge_cancle"), 14, this, &Intro::CloseShowOff);
    const float c = share->getContentSize().width;
    // Centres the two buttons and the gap of 3 as one block. On a panel 300 wide with buttons of
    // 100, the block is 203 wide, x3 is 48 and cancel starts at 151.
    const float x3 = Whole(w / 2 - (c + 3 + cancel->getContentSize().width) / 2);
    share->setPosition(x3, 22);
    cancel->setPosition(x3 + c + 3, 22);
    Menu* menu = Menu::create({share, cancel});
    menu->setPosition(0, 0);
    panel->addChild(menu);

    addChild(panel, 8, LOBBY_TAG_CHOICE_POPUP);
    // The back key counts as cancel and so also resumes the lobby.
    SetBackKeyCloser(LOBBY_TAG_CHOICE_POPUP, &Intro::CloseShowOff);
    records::Helper()->bPopupOpen = true;
    bChoicePopupOpen = 1;
    SlideIn(panel);
    return true;
}

// The share itself is left to the button layer, if there is one. The popup goes and the lobby
// resumes before the reward timer is set, so its 10 seconds run in a live lobby.
void Intro::GoShare(RefObject* sender) {
    if (auto* deck = getChildByTag<MainBtnLayer>(LOBBY_TAG_MAIN_BTN)) deck->TouchShareBtn2(nullptr);
    RemoveChoicePopup(sender);
    GameResumeAll();
    // A timer of this layer: held while the lobby is paused, dropped with it.
    scheduleOnce(&Intro::GoShareReward, 10);
}

// Adds the gems to the balance as it stands when the timer fires, so cash spent or earned during
// the wait is kept. The record is saved before the display is refreshed.
void Intro::GoShareReward(float /*dt*/) {
    gameshared::PlayEffectFull("change_flight.wav");
    if (MoneyData* money = records::Money()) {
        money->nCash = engine::SaturatingAdd(money->nCash, 10);
        money->SaveData();
    }
    if (TopLayer* top = records::Helper()->pTopLayer) top->UpdateCash();
    FieldGuide(false, Commons::FormatText(Text("get_metaps"), 10), 6, 0);
}

// The popup is taken down first, then the pause begun in GoShowOff is lifted.
void Intro::CloseShowOff(RefObject* sender) {
    CloseChoicePopup(sender);
    GameResumeAll();
}

// Passes on the result of ShowChoicePopup, so the caller learns whether the request came up. Both
// answers end in EndReview.
bool Intro::ReviewPopup() {
    return ShowChoicePopup(Text("notice"), Text("review"), "OK", &Intro::GoReview, "Cancel",
                           &Intro::ReviewClose, 8);
}

namespace {

// Shared by both answers: cancelling sets bReview just as accepting does, which is what makes the
// request a one-time one. The flag changes in the record only and is not saved here.
void EndReview() {
    GameHelper* helper = records::Helper();
    helper->bReviewShowing = false;
    if (records::HelperData()) records::HelperData()->bReview = true;
    helper->bPopupOpen = false;
}

}  // namespace

// Differs from ReviewClose only in opening the store page first; the flags, the closing and the
// resume are the same.
void Intro::GoReview(RefObject* sender) {
    Commons::OpenURL(IntroSettings::STORE_LINK());
    EndReview();
    CloseChoicePopup(sender);
    GameResumeAll();
}

void Intro::ReviewClose(RefObject* sender) {
    EndReview();
    CloseChoicePopup(sender);
    GameResumeAll();
}
