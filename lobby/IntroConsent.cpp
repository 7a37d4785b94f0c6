// The data-consent popup of the first entry in the consent countries.

#include "lobby/GameShared.h"
#include "lobby/Intro.h"
#include "lobby/IntroSettings.h"
#include "platform/core/Audio.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"

using namespace engine;

namespace {

// Asks for the player's answer on data collection and stores it before the lobby is built.
// MakeGDPRPopup pauses the lobby and hangs one panel on it, with a notice text, four links to
// company policies and two answer buttons. A link opens its page and leaves the panel up, so the
// question still waits. Both answers go through Answer, which takes the panel away, resumes the
// lobby, writes the record and then goes on to CreateMain.
constexpr char kBodyFont[] = "NotoSans-Bold.ttf";
constexpr char kBody[] =
    "This game uses SDK that is provided by the companies that are listed below.\n"
    "The SDK collect Game's data and user(device) information.\n"
    "For more detail on the compay's policy, please see the note below.";

using gameshared::Click;
using gameshared::SoundOn;
using records::HelperData;

// The label is a child of the item and both have their anchor at the lower left, so half the
// item's size minus half the label's centres it. On an item 100 wide, a label 40 wide starts at x
// 30.
MenuItemImage* Button(const std::string& normal, const std::string& pressed, const std::string& text,
                      float size, Intro* target, void (Intro::*fn)(RefObject*)) {
    MenuItemImage* item = Commons::CreateImageMenuItem(normal, pressed, target, fn);
    item->setAnchorPoint(Vec2(0, 0));
    LabelTTF* label = Commons::CreateTextLabel(text, kBodyFont, size);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(item->getContentSize().width / 2 - label->getContentSize().width / 2,
                       item->getContentSize().height / 2 - label->getContentSize().height / 2);
    item->addChild(label, 0);
    return item;
}

// Centres two buttons as one block with a gap of 20, counting on the lower-left anchors that
// Button sets. On a panel 300 wide with two buttons 100 wide, the block is 220, so they start at x
// 40 and x 160.
void Row(float panelWidth, float y, MenuItemImage* left, MenuItemImage* right) {
    const float lw = left->getContentSize().width;
    // The cast drops the fraction, so the row starts on a whole point: 45.5 becomes 45.
    const float x =
        static_cast<float>(static_cast<int>(panelWidth / 2 - (lw + 20 + right->getContentSize().width) / 2));
    left->setPosition(x, y);
    right->setPosition(x + lw + 20, y);
}

}  // namespace

void Intro::MakeGDPRPopup(float /*dt*/) {
    GamePauseAll();
    if (SoundOn()) AudioEngine::instance().playEffect("area_pass.mp3");

    Sprite* panel = Commons::CreateSprite("GDPR_P.png");
    panel->setAnchorPoint(Vec2(0, 0));
    const Size& size = panel->getContentSize();
    panel->setPosition(197 - size.width / 2, 350 - size.height / 2);
    // The two-button popups use the same tag, so PopupShown is true while this panel is up and
    // ShowChoicePopup refuses to open another.
    addChild(panel, 8, LOBBY_TAG_CHOICE_POPUP);

    LabelTTF* heading =
        Commons::CreateTextLabel(Commons::GetStringFromKey("notify", "Notify"), Commons::GetFontName(), 18);
    heading->setAnchorPoint(Vec2(0, 0));
    heading->setPosition(size.width / 2 - heading->getContentSize().width / 2,
                         size.height - 18 - heading->getContentSize().height);
    panel->addChild(heading);

    LabelTTF* body = Commons::CreateTextLabel(kBody, kBodyFont, 11, Size(254, 120), TextHAlignment::CENTER,
                                              TextVAlignment::CENTER);
    body->setAnchorPoint(Vec2(0, 0));
    body->setColor(Color3B(135, 65, 8));
    body->enableStroke(Color3B(255, 242, 215), 0.3f);
    // The box has a fixed height of 120, so the text fills 155 to 275 above the panel's bottom,
    // whatever its length.
    body->setPosition(size.width / 2 - body->getContentSize().width / 2, 155);
    panel->addChild(body);

    MenuItemImage* applovin =
        Button("Company_Bt.png", "Company_Bt_t.png", "AppLovin", 12, this, &Intro::GoApplovin);
    MenuItemImage* mobvista =
        Button("Company_Bt.png", "Company_Bt_t.png", "Mobvista", 12, this, &Intro::GoMobvistar);
    MenuItemImage* unity =
        Button("Company_Bt.png", "Company_Bt_t.png", "UnityAds", 12, this, &Intro::GoUnityAds);
    MenuItemImage* google =
        Button("Company_Bt.png", "Company_Bt_t.png", "Google Ads", 12, this, &Intro::GoAdmobAds);
    MenuItemImage* agree = Button("Agree_Btn.png", "Agree_Btn_t.png", "Agree", 16, this, &Intro::Agree);
    MenuItemImage* disagree =
        Button("Disagree_Btn.png", "Disagree_Btn_t.png", "Disagree", 16, this, &Intro::DisAgree);
    Row(size.width, 120, applovin, mobvista);
    Row(size.width, 77, unity, google);
    Row(size.width, 21, agree, disagree);
    Menu* menu = Menu::create({applovin, mobvista, unity, google, agree, disagree});
    // With the menu at the panel's origin, the positions set by Row count from the panel's
    // lower-left corner.
    menu->setPosition(0, 0);
    panel->addChild(menu);
}

namespace {

void Answer(Intro* lobby, bool agreed) {
    Click();
    GameHelper* helper = records::Helper();
    helper->bPopupOpen = false;
    lobby->removeChildByTag(LOBBY_TAG_CHOICE_POPUP, true);
    lobby->GameResumeAll();
    // Without a record the answer is not stored, but the lobby is still built.
    if (GameHelperData* data = HelperData()) {
        data->bData_Ok = agreed;
        // Set for either answer: it marks the question as answered, while bData_Ok holds what was
        // answered.
        data->bGDPR_P = true;
    }
    helper->SetDataOk();
    lobby->CreateMain(0);
}

void OpenLink(const std::string& link) {
    Commons::OpenURL(link);
    Click();
}

}  // namespace

void Intro::Agree(RefObject* /*sender*/) {
    Answer(this, true);
}
void Intro::DisAgree(RefObject* /*sender*/) {
    Answer(this, false);
}

void Intro::GoApplovin(RefObject* /*sender*/) {
    OpenLink(IntroSettings::URL_PRIVACY_APPLOVIN());
}
void Intro::GoMobvistar(RefObject* /*sender*/) {
    OpenLink(IntroSettings::URL_PRIVACY_MOBVISTA());
}
void Intro::GoUnityAds(RefObject* /*sender*/) {
    OpenLink(IntroSettings::URL_PRIVACY_UNITY());
}
void Intro::GoAdmobAds(RefObject* /*sender*/) {
    OpenLink(IntroSettings::URL_PRIVACY_GOOGLE());
}
