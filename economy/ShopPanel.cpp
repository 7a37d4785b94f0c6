// The shop panel: the seven-day gem gift, the pet offer, the rewarded-video
// row with its reward list, and two promotion rows. The same builder opens
// the panel and rebuilds it in place.

#include <cmath>
#include <string>

#include "lobby/Intro.h"
#include "platform/core/Settings.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "progression/ButtonPanel.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelSupport.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"

using namespace panelui;

namespace {

// The row builders create their sprites at this x, and the PanelList in TouchTreasureBtn is given
// the same value, so rows and list stay in step through this one constant.
constexpr float kRowX = 18.7f;
// Put on the time label inside the video button, so that the label can be picked out among the
// button's children without a stored pointer.
constexpr int kVideoLabelTag = 919;

// Package ids of the promoted titles (settings).
std::string Setting(const char* key, const char* def) {
    // A setting that is stored but empty falls back to def as well, so clearing a setting can't
    // leave the installed check with an empty package id.
    std::string v = engine::SettingsStore::instance().getStringForKey(key, "");
    return v.empty() ? def : v;
}
std::string TitleAPackage() {
    return Setting("links.package_qix", "com.meru.qix");
}
std::string TitleBPackage() {
    return Setting("links.package_bramblot", "com.meru.bramblot");
}
std::string TitleBVipPackage() {
    return Setting("links.package_bramblot_vip", "com.meru.bramblot.vip");
}

// Works with unscaled content heights. A sprite drawn at another scale, such as the pet at 0.8,
// would come out off centre through this, so it is centred by hand with its scale multiplied in.
float Mid(const engine::Node* parent, const engine::Node* child) {
    return Centre(parent->getContentSize().height, child->getContentSize().height);
}

// The gem price group of rows 1 and 2: the amount and a small diamond,
// centred as a pair, 10 points below the middle.
void GemGroup(engine::Node* button, const std::string& amount, std::uint8_t opacity) {
    const engine::Size b = button->getContentSize();
    engine::Sprite* gem = AddSprite(button, "Diamond.png", 0, 0);
    gem->setScale(0.65f);
    engine::LabelTTF* label =
        AddLabel(button, amount, Commons::GetFontName(Commons::FontKey::Second), 12, 0, 0);
    // The content size ignores the scale set above, so the drawn width has to be multiplied out
    // before the pair is measured.
    const float gw = gem->getContentSize().width * 0.65f;
    // x is the left edge of gem, 3-point gap and label taken as one block. On a button 100 wide
    // with gw 13 and a label 24 wide the block is 40, so the gem starts at 30, the label at 46,
    // and 30 points stay free on each side.
    const float x = b.width / 2 - (gw + 3 + label->getContentSize().width) / 2;
    // Gem and label are each lowered by half of their own drawn height, so their middles meet on
    // one line although their heights differ.
    gem->setPosition(x, b.height / 2 - gem->getContentSize().height * 0.65f / 2 - 10);
    label->setPosition(x + gw + 3, b.height / 2 - label->getContentSize().height / 2 - 10);
    // The two are separate children of the button, so the fade is given to each of them. The
    // locked gift passes 150, the live offers 255.
    gem->setOpacity(opacity);
    label->setOpacity(opacity);
}

// A label centred horizontally on a button, 10 above its middle.
engine::LabelTTF* TopCaption(engine::Node* button, const std::string& text, float size) {
    engine::LabelTTF* l = AddLabel(button, text, Commons::GetFontName(), size, 0, 0);
    const engine::Size b = button->getContentSize();
    // The 10 points up answer the 10 points down in GemGroup, which lets both share a button: on
    // one 50 high the caption's middle is at 35 and the price line at 15. The label must exist
    // before this, since its size follows from text and font.
    l->setPosition((b.width - l->getContentSize().width) / 2, Mid(button, l) + 10);
    return l;
}

// For buttons that carry a single text and no gem price, where nothing has to be left free below
// the caption.
engine::LabelTTF* CentredCaption(engine::Node* button, const std::string& text, float size) {
    engine::LabelTTF* l = AddLabel(button, text, Commons::GetFontName(), size, 0, 0);
    const engine::Size b = button->getContentSize();
    // A text wider than the button gives a negative x, so it sticks out equally on both sides
    // instead of running off to the right.
    l->setPosition((b.width - l->getContentSize().width) / 2, Mid(button, l));
    return l;
}

// The left x that makes a button end 2 points before the row's right edge: a row 280 wide and a
// button 60 wide give 218. It serves the greyed gift, which is a plain sprite; the live buttons go
// through ButtonPanel::AttachRight.
float RightX(const engine::Node* row, const engine::Node* button) {
    return row->getContentSize().width - button->getContentSize().width - 2;
}

// The rows of the shop, bottom up.

// A promoted title of the maker's (icon, texts of key and key + "_desc"),
// its button opening the store through go.
void PromotionRow(MainBtnLayer* layer, PanelList& list, const std::string& font, const std::string& icon,
                  const std::string& key, PanelHandler go) {
    // The row starts without a parent and goes to the list as the last step, when its children are
    // in place.
    engine::Sprite* row = AddSprite(nullptr, "block.png", kRowX, 0);
    engine::Sprite* logo = AddSprite(row, icon, 5, 0);
    logo->setPositionY(Mid(row, logo));
    engine::Sprite* ad = AddSprite(logo, "AD_1.png", 0, 0);
    ad->setScale(0.8f);
    // Pins the badge to the logo's right edge by its drawn width: a logo 60 wide and a badge 20
    // wide give 60 - 16 = 44.
    ad->setPositionX(logo->getContentSize().width - ad->getContentSize().width * 0.8f);
    // Title and description share this left edge, 3 points right of the logo, so a wider icon
    // moves both.
    const float tx = logo->getPositionX() + logo->getContentSize().width + 3;
    engine::LabelTTF* title = AddLabel(row, panel::Text(key), font, 14, tx, 0);
    title->setColor({0, 0, 0});
    title->setPositionY(Mid(row, title) + 8);
    engine::LabelTTF* desc = AddLabel(row, panel::Text(key + "_desc"), font, 8, tx, 0);
    desc->setColor({100, 0, 0});
    desc->setPositionY(Mid(row, desc) - 12);
    engine::MenuItemImage* btn = ButtonPanel::RowButton("block_Bt.png", "block_Bt_t.png", "block_Bt.png",
                                                        layer, go, engine::kInvalidTag);
    ButtonPanel::AttachRight(row, btn);
    CentredCaption(btn, panel::Text("more_game"), 14);
    list.AddRow(row);
}

// The rewarded-video row: the gems of the current step, the video button
// with its cool-down (OK when ready) and the reward-list button.
void VideoRow(MainBtnLayer* layer, PanelList& list, GameHelperData* data, const std::string& font) {
    engine::Sprite* row = AddSprite(nullptr, "block_adfree.png", kRowX, 0);
    engine::Sprite* icon = AddSprite(row, "Store_Dia.png", 4, 0);
    icon->setPositionY(Mid(row, icon));
    // Step ids start at 1 here. A lower value is corrected in the record itself, before the
    // lookup, so later readers of nNowVRID see 1 too; this code doesn't save the record.
    if (data->nNowVRID < 1) data->nNowVRID = 1;
    VideoRewardItem* step = records::Helper()->GetNowRewardVideoItem(data->nNowVRID);
    // The lookup may find no step. The row is still built then, with 0 gems and no waiting time,
    // so step has to be tested at each use.
    const int gems = step ? static_cast<int>(step->nVal) : 0;
    engine::LabelTTF* desc =
        AddLabel(row, Commons::FormatText(panel::Text("iap_money"), std::to_string(gems)), font, 13,
                 icon->getPositionX() + icon->getContentSize().width + 4, 0);
    desc->setColor({0, 0, 0});
    desc->setPositionY(Mid(row, desc));
    engine::MenuItemImage* video = ButtonPanel::RowButton(
        "block_HalfViolet_Bt.png", "block_HalfViolet_Bt_t.png", "block_HalfViolet_Bt.png", layer,
        &MainBtnLayer::ShowRewardVideo, engine::kInvalidTag);
    ButtonPanel::AttachRight(row, video);
    const engine::Size vb = video->getContentSize();
    engine::Sprite* vIcon = AddSprite(video, "Video_icon.png", 0, 0);
    const engine::Size vi = vIcon->getContentSize();
    // The icon hangs 4 points below the button's top edge, which leaves the lower part to the time
    // label.
    vIcon->setPosition((vb.width - vi.width) / 2, vb.height - vi.height - 4);
    engine::Sprite* badge = AddSprite(vIcon, "AD_1.png", 0, 0);
    badge->setScale(0.6f);
    // The badge is a child of the icon, so this position counts from the icon's corner. The extra
    // 17 carries it beyond the icon's right side: an icon 24 wide and a badge 20 wide give 24 - 12
    // + 17 = 29.
    badge->setPosition(vi.width - badge->getContentSize().width * 0.6f + 17,
                       vi.height - badge->getContentSize().height * 0.6f);
    // With nNeedTime 300 and nPastTime 120 there are 180 left and the label shows a time. From 300
    // on, left is zero or negative and the label reads OK.
    long long left = step ? static_cast<long long>(step->nNeedTime) - step->nPastTime : 0;
    engine::LabelTTF* time = Commons::CreateTextLabel(
        left <= 0 ? std::string("OK") : Commons::GetTimeStr(static_cast<int>(left)), font, 10);
    // The position below is worked out for the lower left corner, so the anchor is moved there
    // first.
    time->setAnchorPoint({0, 0});
    time->setColor({0, 0, 0});
    time->setPosition((vb.width - time->getContentSize().width) / 2, 6.5f);
    video->addChild(time, 2, kVideoLabelTag);
    if (left <= 0) {
        // Tag 10 is set just when no wait is left. A button still cooling down keeps kInvalidTag,
        // so the tag tells the two states apart.
        video->setTag(10);
    } else {
        // Hands the label to the layer so that the time can be updated while the panel is open. A
        // ready video leaves pRewardTimeLabel as it was, so the pointer may be used only while
        // bRewardLabelOn is true.
        layer->pRewardTimeLabel = time;
        layer->bRewardLabelOn = true;
    }
    engine::MenuItemImage* list_btn =
        ButtonPanel::RowButton("block_HalfRed_Bt.png", "block_HalfRed_Bt_t.png", "block_HalfRed_Bt.png",
                               layer, &MainBtnLayer::RewardList, engine::kInvalidTag);
    // Sets the list button flush against the left side of the video button: with that one at 220
    // and a list button 50 wide, x is 170. The video button's x is read here, so it has to be
    // attached first.
    ButtonPanel::AttachRowButton(row, list_btn, video->getPositionX() - list_btn->getContentSize().width,
                                 Mid(row, list_btn));
    CentredCaption(list_btn, Commons::GetStringFromKey("reward_list", "Reward List"), 12);
    list.AddRow(row);
}

// The pet offer: 1500 gems, the shop rebuilt after the purchase (tag 3).
void ShopPetRow(MainBtnLayer* layer, PanelList& list, const std::string& font) {
    engine::Sprite* row = AddSprite(nullptr, "block_adfree.png", kRowX, 0);
    engine::Sprite* pet = AddSprite(row, "Pet1.png", 4, 0);
    pet->setScale(0.8f);
    pet->setPositionY((row->getContentSize().height - pet->getContentSize().height * 0.8f) / 2);
    // Two frames of 0.3 seconds each, so one round of the pet's movement takes 0.6 seconds and
    // then starts again.
    pet->runAction(engine::RepeatForever::create(
        engine::Animate::create(engine::Animation::createWithFileNames({"Pet1.png", "Pet2.png"}, 0.3f))));
    const float px = pet->getPositionX() + pet->getContentSize().width;
    engine::LabelTTF* name = AddLabel(row, panel::Text("pet_name"), font, 12, px + 2, 0);
    name->setColor({0, 0, 0});
    name->setPositionY(Mid(row, name) + 10);
    engine::LabelTTF* func = AddLabel(row, panel::Text("pet_func"), font, 10, px + 5, 0);
    func->setColor({0, 0, 0});
    func->setPositionY((row->getContentSize().height - name->getContentSize().height) / 2 - 10);
    engine::MenuItemImage* btn = ButtonPanel::RowButton("block_ad_Bt.png", "block_ad_Bt_t.png",
                                                        "block_ad_Bt.png", layer, &MainBtnLayer::BuyPet, 3);
    ButtonPanel::AttachRight(row, btn);
    TopCaption(btn, panel::Text("special_price"), 12);
    // This is just the drawn price. Nothing here passes the figure on to BuyPet, so a new price
    // has to be set there as well.
    GemGroup(btn, "1500", 255);
    list.AddRow(row);
}

// The seven-day gift: a count-down until day 7, then 300 free gems.
void SevenDayGiftRow(MainBtnLayer* layer, PanelList& list, const GameHelperData* data,
                     const std::string& font, const std::string& font2) {
    engine::Sprite* row = AddSprite(nullptr, "block_adfree.png", kRowX, 0);
    engine::Sprite* icon = AddSprite(row, "event_icon.png", 4, 0);
    icon->setPositionY(Mid(row, icon));
    const float ix = icon->getPositionX() + icon->getContentSize().width;
    // Day count 3 gives d = 4 and the title "D-4". At 7 d is 0 and the button appears; a later day
    // makes d negative and takes the same branch, so a player who comes late can still collect.
    const long long d = 7LL - data->nDayCount;
    // The 300 is text, here and in the "+300" of both branches, while collecting is the work of
    // GetEventDay7. A new amount must be changed in each of these places.
    const std::string desc = Commons::FormatText(panel::Text("iap_money"), std::string("300"));
    if (d > 0) {
        engine::LabelTTF* title = AddLabel(row, "D-" + std::to_string(d), font2, 14, ix + 5, 0);
        title->setColor({0, 0, 0});
        title->setPositionY(Mid(row, title) + 10);
        engine::LabelTTF* text = AddLabel(row, desc, font, 10, ix + 5, 0);
        text->setColor({0, 0, 0});
        text->setPositionY((row->getContentSize().height - title->getContentSize().height) / 2 - 10);
        text->setOpacity(150);
        // Before day 7 the button is a plain sprite and no menu item, so it can't be tapped and
        // needs no handler.
        engine::Sprite* grey = AddSprite(row, "block_ad_Bt_t.png", 0, 0);
        grey->setPosition(RightX(row, grey), Mid(row, grey));
        TopCaption(grey, Commons::GetStringFromKey("free", "FREE"), 12)->setOpacity(150);
        GemGroup(grey, "+300", 150);
    } else {
        engine::LabelTTF* text = AddLabel(row, desc, font, 13, ix + 4, 0);
        text->setColor({0, 0, 0});
        text->setPositionY(Mid(row, text));
        engine::MenuItemImage* btn =
            ButtonPanel::RowButton("block_ad_Bt.png", "block_ad_Bt_t.png", "block_ad_Bt.png", layer,
                                   &MainBtnLayer::GetEventDay7, engine::kInvalidTag);
        ButtonPanel::AttachRight(row, btn);
        TopCaption(btn, Commons::GetStringFromKey("free", "FREE"), 12);
        GemGroup(btn, "+300", 255);
    }
    list.AddRow(row);
}

}  // namespace

// Checks whether the shop may open, settles the user id, shows at most one hint, opens the
// background and fills it row by row. The sender isn't used, so a rebuild needs no button to call
// it. The early returns come before bShopOpen is set, so a refused opening leaves that flag alone.
void MainBtnLayer::TouchTreasureBtn(engine::RefObject*) {
    if (ButtonPanel::PopupUp(this)) return;
    panel::Records r = panel::Records::Get();
    // ok() has to be asked first, because the helper record is dereferenced right after it.
    // Without INTRO_G the shop stays shut.
    if (!r.ok() || !r.helper->INTRO_G) return;
    Intro* lobby = panel::Lobby(this);
    if (lobby && lobby->Is_potal_pressed()) return;
    GameHelper& helper = *records::Helper();
    if (r.helper->bIdFix)
        helper.SetUserIdForPushAnalysis();
    else
        helper.GetUserIdFromOS();
    // One hint at most for each pass: the first opening gives the gem guide and sets bShopF, a
    // later one gives the jewel guide and sets bJweryGuideShown. Both flags are set whether or not
    // a lobby was there to show the hint.
    if (!r.helper->bShopF) {
        if (lobby) lobby->FieldGuide(false, panel::Text("gem_event"), 3, 0);
        r.helper->bShopF = true;
    } else if (!bJweryGuideShown) {
        if (lobby) lobby->NeedJweryGuide();
        bJweryGuideShown = true;
    }
    engine::Sprite* bg = ButtonPanel::Open(this, "Up_Bg_Popup_Shop.png", TipRule::WhileJewelGuide,
                                           &MainBtnLayer::TouchCloseBtnShop);
    if (!bg) return;
    bShopOpen = true;
    // Must come before VideoRow, which turns it on again only while a wait is running. Cleared
    // later, it would stop a count-down that has just been set up.
    bRewardLabelOn = false;

    const std::string font = Commons::GetFontName();
    const std::string font2 = Commons::GetFontName(Commons::FontKey::Second);
    PanelList list(kRowX);

    // 5, 4. The maker's other titles: title A for Korean players without it,
    // title B when neither edition is installed.
    const std::string lang = Commons::GetLanguage();
    // The language may come as the bare code or with its region, so both forms are accepted. A
    // form such as "ko_KR" would match neither and hide the row.
    if (!Commons::isPackageExisted(TitleAPackage()) && (lang == "ko" || lang == "ko-KR"))
        PromotionRow(this, list, font, "ic_launcher.png", "qix", &MainBtnLayer::GoQix);
    if (!Commons::isPackageExisted(TitleBPackage()) && !Commons::isPackageExisted(TitleBVipPackage()))
        PromotionRow(this, list, font, "glov2.png", "bramblot", &MainBtnLayer::GoBramblot);
    // 3. Rewarded video, always.
    VideoRow(this, list, r.helper, font);
    // 2. Pet offer. The pet art is loaded as 32-bit textures.
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);
    // The pixel format set above is a shared default for textures loaded from then on, so it has
    // to stand before this row. It isn't set back here and so holds for the gift row and later
    // loads too.
    if (!r.energy->bHasP) ShopPetRow(this, list, font);
    // 1. Seven-day gift, until taken.
    if (!r.helper->b7E) SevenDayGiftRow(this, list, r.helper, font, font2);

    // Comes after the last AddRow, because the list needs its full set of rows before it goes onto
    // the background.
    list.Finish(bg);
}
