// The rewarded-video reward list and the one-time change notice with its gem
// refund.

#include "lobby/Intro.h"
#include "lobby/IntroPopupParts.h"
#include "lobby/TopLayer.h"
#include "platform/core/Audio.h"
#include "platform/core/Saturate.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/WizardData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/MoneyManager.h"
#include "state/rules/RecordAccess.h"
#include "state/rules/WizardManager.h"

using namespace engine;
using namespace IntroPopupParts;

// Only 1, 2 and 3 have a suffix of their own and other numbers take "th", so 2 gives "2nd :" and 4
// gives "4th :".
std::string Intro::RewardStepText(int n) {
    const char* suffix = n == 1 ? "st :" : n == 2 ? "nd :" : n == 3 ? "rd :" : "th :";
    return Commons::IntToString(n) + suffix;
}

namespace {

// Builds a fresh endless action per call, so nodes that blink together each get their own. One
// round lasts 1.8 s: 0.5 s in, 1 s held, 0.3 s out.
Action* Blink() {
    return RepeatForever::create(
        Sequence::create({FadeIn::create(0.5f), DelayTime::create(1.0f), FadeOut::create(0.3f)}));
}

// The anchor is the lower left corner, so callers centre a label themselves by subtracting half
// its content size from the middle of its parent.
LabelTTF* Label(const std::string& text, float size, const Color3B& colour) {
    LabelTTF* l = Commons::CreateTextLabel(text, Commons::GetFontName(), size);
    l->setAnchorPoint(Vec2(0, 0));
    l->setColor(colour);
    return l;
}

}  // namespace

// Does nothing while another popup holds bPopupOpen. Otherwise it raises bLobbyPopupOpen at the
// start and bPopupOpen at the end, and RewardPopupClose has to drop both again, or later popups
// stay blocked.
void Intro::ShowRewardPopup() {
    GameHelper* helper = records::Helper();
    if (helper->bPopupOpen) return;
    bLobbyPopupOpen = 1;
    removeChildByTag(LOBBY_TAG_REWARD_LIST, true);
    removeChildByTag(LOBBY_TAG_REWARD_DIM, true);

    Sprite* dim = Commons::CreateSprite("Bg_Pu_Dk.png");
    dim->setAnchorPoint(Vec2(0, 0));
    dim->setPosition(0, 0);
    // The dim has the same z order as the panel, so it is added first in order to lie beneath it.
    addChild(dim, 11, LOBBY_TAG_REWARD_DIM);
    Sprite* panel = Commons::CreateSprite("PopupBg.png");
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setPosition(Centred(panel));
    addChild(panel, 11, LOBBY_TAG_REWARD_LIST);
    const float w = panel->getContentSize().width;

    Sprite* portrait = Portrait(0.6f);
    LabelTTF* heading = Label(Commons::GetStringFromKey("reward_list", "Reward"), 14, Color3B(0, 0, 0));
    heading->enableStroke(Color3B(255, 242, 215), 0.3f);
    // The factor must stay equal to the scale given to Portrait above, since the content size does
    // not include it.
    const float pw = portrait->getContentSize().width * 0.6f;
    // The cast drops the fraction, so the portrait and heading start on a whole coordinate: 84.7
    // becomes 84.
    const float x0 =
        static_cast<float>(static_cast<int>(w / 2 - (pw + 2 + heading->getContentSize().width) / 2));
    portrait->setPosition(x0, 162);
    heading->setPosition(x0 + pw + 6, 163);
    panel->addChild(portrait);
    panel->addChild(heading);

    GameHelperData* data = records::HelperData();
    // Without a record step 1 counts as current. A stored id of 0 or below is also put back to 1,
    // in the record too, but it is not saved here.
    int current = data ? data->nNowVRID : 1;
    if (current <= 0) {
        current = 1;
        if (data) data->nNowVRID = 1;
    }
    // With no record or no list the loop below does not run, and the popup still opens with its
    // heading and OK button.
    ObjectArray* steps = data ? data->arVideoRewardList.get() : nullptr;
    float y = 135;
    // Lays the steps out in two columns, odd numbers at x 77 and even ones at x 199. With a gem 20
    // high, steps 1 and 2 sit at y 135 and steps 3 and 4 at y 108.
    for (std::size_t i = 0; steps && i < steps->count(); ++i) {
        auto* step = steps->at<VideoRewardItem>(i);
        if (!step) continue;
        // The number shown is the place in the list, while the highlight compares nVReward_id, so
        // the two agree only if the ids run from 1 in list order. A null entry is skipped but
        // still uses up its number.
        const int n = static_cast<int>(i) + 1;
        const bool now = step->nVReward_id == current;
        const float size = now ? 14.0f : 12.0f;
        Sprite* gem = Commons::CreateSprite("Diamond_s.png");
        gem->setAnchorPoint(Vec2(0, 0));
        gem->setPosition(n % 2 == 1 ? 77.0f : 199.0f, y);
        panel->addChild(gem, 11);
        const Size& g = gem->getContentSize();
        LabelTTF* ordinal = Label(RewardStepText(n), size, now ? Color3B(255, 20, 20) : Color3B(0, 0, 80));
        // The ordinal is a child of the gem, so a negative x puts it to the gem's left: a text 30
        // wide goes to -35 and ends 5 short of the gem.
        ordinal->setPosition(-5 - ordinal->getContentSize().width,
                             g.height / 2 - ordinal->getContentSize().height / 2);
        gem->addChild(ordinal);
        LabelTTF* amount = Label(Commons::IntToString(static_cast<int>(step->nVal)), size, Color3B(0, 0, 0));
        amount->setPosition(g.width + 3, g.height / 2 - amount->getContentSize().height / 2);
        gem->addChild(amount);
        // The gem and its two labels get their blinks in the same pass, which keeps them in step.
        if (now) {
            ordinal->runAction(Blink());
            gem->runAction(Blink());
            amount->runAction(Blink());
        }
        // The row moves down only after an even step. Odd steps leave y alone so that their
        // neighbour lands on the same line.
        if (n % 2 == 0) y -= g.height + 7;
    }

    MenuItemImage* ok =
        Commons::CreateImageMenuItem("Pink_Btn.png", "Pink_Btn_t.png", this, &Intro::RewardPopupClose);
    ok->setAnchorPoint(Vec2(0, 0));
    LabelTTF* okText = Label("OK", 15, Color3B(100, 50, 10));
    okText->setPosition(ok->getContentSize().width / 2 - okText->getContentSize().width / 2,
                        ok->getContentSize().height / 2 - okText->getContentSize().height / 2);
    ok->addChild(okText);
    ok->setPosition((w - ok->getContentSize().width) / 2, 15);
    Menu* menu = Menu::create({ok});
    menu->setPosition(0, 0);
    panel->addChild(menu);
    // The back key gets the same handler as OK, so both ways out clear the same flags.
    SetBackKeyCloser(LOBBY_TAG_REWARD_LIST, &Intro::RewardPopupClose);
    helper->bPopupOpen = true;
}

void Intro::RewardPopupClose(RefObject* /*sender*/) {
    bLobbyPopupOpen = 0;
    records::Helper()->bPopupOpen = false;
    Click();
    removeChildByTag(LOBBY_TAG_REWARD_LIST, true);
    removeChildByTag(LOBBY_TAG_REWARD_DIM, true);
}

// Pays gems back for three flags of the energy record: 400 for bICE, 500 for bFL and 300 for bFS.
// They add up, so bICE with bFS gives 700 and all three give 1200. CHG marks the notice as done
// and stops later calls at the first check.
void Intro::ChangeNotice() {
    GameHelper* helper = records::Helper();
    GameHelperData* data = records::HelperData();
    EnergyData* energy = EnergyManager::CreateInstance()->pEnergyData;
    // These returns leave CHG as it is, so a call made while another popup is open, or before the
    // records exist, can be repeated later.
    if (helper->bPopupOpen || !data || data->CHG || !energy) return;
    // Nothing is owed here, so the notice is marked done without a popup, and without a save at
    // this point.
    if (!energy->bFS && !energy->bFL && !energy->bICE) {
        data->CHG = true;
        return;
    }
    // The popup opens before the gems are added. The cash display is brought up to date in
    // UpdateShowPopupClose, by which time the refund is in the record.
    ShowUpdateShowPopup(Commons::GetStringFromKey("change_game", "change_game"));
    data->CHG = true;
    int refund = 0;
    WizardData* wizards = WizardManager::CreateInstance()->pWizardData;
    // Besides the gems, this flag opens the wizard item with id 4. The 400 gems are added even if
    // the list or that item is missing.
    if (energy->bICE) {
        ObjectArray* list = wizards ? wizards->arMagicList.get() : nullptr;
        for (std::size_t i = 0; list && i < list->count(); ++i) {
            auto* item = list->at<WizardItem>(i);
            if (item && item->id == 4) {
                item->is_open = true;
                break;
            }
        }
        refund += 400;
    }
    if (energy->bFL) refund += 500;
    if (energy->bFS) refund += 300;
    MoneyData* money = records::Money();
    if (!money) return;
    // The sum stops at the type's limit instead of wrapping round to a negative balance.
    money->nCash = engine::SaturatingAdd(money->nCash, refund);
    // "CHG" reaches the store before the gems do, so a refund is never paid
    // twice whatever moment the app ends at.
    if (wizards) wizards->SaveData();
    data->SaveData();
    money->SaveData();
}

// Does not look at bPopupOpen itself, so the caller must check it first, as ChangeNotice does. Any
// popup already under the notice tags is removed and replaced.
void Intro::ShowUpdateShowPopup(const std::string& text) {
    bLobbyPopupOpen = 1;
    removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    removeChildByTag(LOBBY_TAG_NOTICE_DIM, true);
    Sprite* icon = Commons::CreateSprite("blank.png");
    icon->setAnchorPoint(Vec2(0, 0));
    icon->setScale(0.5f);
    MenuItemImage* button =
        Commons::CreateImageMenuItem("Pink_Btn.png", "Pink_Btn_t.png", this, &Intro::UpdateShowPopupClose);
    button->setAnchorPoint(Vec2(0, 0));
    LabelTTF* label = Label(Commons::GetStringFromKey("get_refund", "Refund!"), 14, Color3B(100, 50, 10));
    label->setPosition(button->getContentSize().width / 2 - label->getContentSize().width / 2,
                       button->getContentSize().height / 2 - label->getContentSize().height / 2);
    button->addChild(label);
    Sprite* dim = Commons::CreateSprite("Bg_Pu_Dk.png");
    dim->setAnchorPoint(Vec2(0, 0));
    dim->setPosition(0, 0);
    addChild(dim, 10, LOBBY_TAG_NOTICE_DIM);
    GameHelper* helper = records::Helper();
    Sprite* panel =
        helper->GetPopUp1BtnSprite(icon, Commons::GetStringFromKey("notice", "notice"), text, button);
    panel->setAnchorPoint(Vec2(0, 0));
    panel->setPosition(Centred(panel));
    addChild(panel, 10, LOBBY_TAG_NOTICE_POPUP);
    SetBackKeyCloser(LOBBY_TAG_NOTICE_POPUP, &Intro::UpdateShowPopupClose);
    helper->bPopupOpen = true;
}

// Pays nothing: the refund was added when the notice opened. Closing clears both popup flags,
// saves the money record again and refreshes the cash shown, if the top layer exists.
void Intro::UpdateShowPopupClose(RefObject* /*sender*/) {
    bLobbyPopupOpen = 0;
    GameHelper* helper = records::Helper();
    helper->bPopupOpen = false;
    Click();
    removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    removeChildByTag(LOBBY_TAG_NOTICE_DIM, true);
    if (SoundOn()) AudioEngine::instance().playEffect("change_flight.wav");
    if (MoneyData* money = records::Money()) money->SaveData();
    if (TopLayer* top = helper->pTopLayer) top->UpdateCash();
}
