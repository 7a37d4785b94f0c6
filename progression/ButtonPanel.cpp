// The panel frame, the list, the badges, the purchase shape, and the
// layer's closing handlers.

#include "progression/ButtonPanel.h"

#include "lobby/Intro.h"
#include "lobby/ScrollButtonLayer.h"
#include "lobby/ScrollLayer.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/scene/Action.h"
#include "platform/scene/Layer.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/ScrollView.h"
#include "platform/visuals/Sprite.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelSupport.h"
#include "services/SocialManager.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/rules/RecordAccess.h"

using namespace MainBtnLayerTag;

namespace {

// Action tag of a panel's closing sequence.
constexpr int kClosingActionTag = 51;

}  // namespace

// ---- Layout helpers ----

namespace panelui {

// With a null parent the sprite comes back unattached and z is ignored; the caller then has to add
// it. Open and PanelList::AddRow rely on this because they choose the tag or the position
// themselves.
engine::Sprite* AddSprite(engine::Node* parent, const std::string& file, float x, float y, int z) {
    engine::Sprite* s = Commons::CreateSprite(file);
    s->setAnchorPoint({0, 0});
    s->setPosition(x, y);
    if (parent) parent->addChild(s, z);
    return s;
}

engine::LabelTTF* AddLabel(engine::Node* parent, const std::string& text, const std::string& font, float size,
                           float x, float y, int z) {
    engine::LabelTTF* l = Commons::CreateTextLabel(text, font, size);
    l->setAnchorPoint({0, 0});
    l->setPosition(x, y);
    if (parent) parent->addChild(l, z);
    return l;
}

float W(const engine::Node* n) {
    return n->getContentSize().width;
}
float H(const engine::Node* n) {
    return n->getContentSize().height;
}
// Content size ignores the node's scale, so anything scaled has to be measured through these two
// to be placed by its drawn edges: a 50 wide sprite at scale 0.8 gives 40.
float ScaledW(const engine::Node* n) {
    return n->getContentSize().width * n->getScaleX();
}
float ScaledH(const engine::Node* n) {
    return n->getContentSize().height * n->getScaleY();
}

void PriceGroup(engine::Node* button, const std::string& iconFile, float iconScale, const std::string& text,
                const std::string& font, float size, float dy) {
    const engine::Size b = button->getContentSize();
    // Icon and label start at (0, 0) because the pair can be centred only once both exist and the
    // icon has its scale. On a button 100 wide, with an icon drawn 20 wide and a label of 40, x is
    // 50 - 63 / 2 = 18.5; the label starts at 41.5 and ends at 81.5, leaving 18.5 on each side.
    engine::Sprite* icon = AddSprite(button, iconFile, 0, 0);
    icon->setScale(iconScale);
    engine::LabelTTF* label = AddLabel(button, text, font, size, 0, 0);
    const float iw = ScaledW(icon);
    const float x = b.width / 2 - (iw + 3 + label->getContentSize().width) / 2;
    icon->setPosition(x, b.height / 2 - ScaledH(icon) / 2 + dy);
    label->setPosition(x + iw + 3, b.height / 2 - label->getContentSize().height / 2 + dy);
}

}  // namespace panelui

// ---- Badge ----

void AlertBadge::Blink(engine::Node* badge) {
    // The action has no end of its own: it fades in over 0.5 and out over 0.5 for as long as it
    // runs on the badge.
    badge->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::FadeIn::create(0.5f), engine::FadeOut::create(0.5f)})));
}

// A null button is ignored, so the result of a lookup can be passed in directly. The badge is a
// child tagged kBadge, which is how it can be found again. On a button 80 wide, a badge of 20 sits
// at x 55.
void AlertBadge::OnDeck(engine::Node* button) {
    if (!button) return;
    engine::Sprite* badge = Commons::CreateSprite("Noti_icon.png");
    badge->setAnchorPoint({0, 0});
    const engine::Size b = button->getContentSize();
    const engine::Size s = badge->getContentSize();
    badge->setPosition(b.width - s.width - 5, b.height / 2 - s.height / 2);
    button->addChild(badge, 3, kBadge);
    Blink(badge);
}

void AlertBadge::OnRow(engine::Node* button) {
    if (!button) return;
    engine::Sprite* badge = Commons::CreateSprite("Noti_icon.png");
    badge->setAnchorPoint({0, 0});
    badge->setPosition(5, panelui::Centre(button->getContentSize().height, badge->getContentSize().height));
    button->addChild(badge, 0, kBadge);
    Blink(badge);
}

// ---- Frame ----

bool ButtonPanel::PopupUp(const MainBtnLayer* layer) {
    // The shared flag answers first and counts in any scene. The lobby's own popups are asked
    // about only while the lobby is running; elsewhere the pointer stays null and the answer is
    // false.
    if (records::Helper()->bPopupOpen) return true;
    Intro* lobby = panel::InLobby() ? panel::Lobby(layer) : nullptr;
    return lobby && lobby->PopupShown();
}

bool ButtonPanel::Guards(const MainBtnLayer* layer) {
    if (PopupUp(layer)) return false;
    // A missing data record counts as an unfinished intro, so nothing opens without it. An already
    // open panel is not tested here; Open refuses that case itself.
    GameHelperData* data = records::HelperData();
    if (!data || !data->INTRO_G) return false;
    if (panel::InLobby()) {
        if (Intro* lobby = panel::Lobby(layer); lobby && lobby->Is_potal_pressed()) return false;
    }
    return true;
}

void ButtonPanel::EnableMainMenu(MainBtnLayer* layer, bool enabled) {
    if (auto* menu = layer->getChildByTag<engine::Menu>(kMainMenu)) menu->setEnabled(enabled);
}

engine::Sprite* ButtonPanel::Open(MainBtnLayer* layer, const std::string& background, TipRule tip,
                                  PanelHandler close) {
    // This must stay ahead of every side effect: a refused call neither pauses the scene nor
    // counts a tap, and the null result tells the builder to stop.
    if (layer->bPanelOpen) return nullptr;
    // Charge sets this flag and Run leaves it set, so the reopening of the panel after a purchase
    // is what lets the layer buy and close again.
    layer->bBuyBusy = false;
    if (panel::InLobby()) {
        Intro* lobby = panel::Lobby(layer);
        const bool closeTip =
            tip == TipRule::Always || (tip == TipRule::WhileJewelGuide && layer->bJweryGuideShown);
        if (lobby && closeTip) lobby->CloseTip();
    }
    panel::PauseScene(layer);
    // ShowAdSet tests this count for multiples of 7 and 14 when the panel closes, so an extra
    // increment shifts when its prompts come.
    layer->nClickCount += 1;
    records::Helper()->bPanelShown = true;
    layer->bPanelOpen = true;
    EnableMainMenu(layer, false);
    panel::Sound("btn1.wav");

    // Created without a parent so that it can be added under kPanel, the tag by which Drop and
    // TouchCloseBtn find the open panel.
    engine::Sprite* bg = panelui::AddSprite(nullptr, background, 0, 0);
    layer->addChild(bg, 0, kPanel);
    engine::MenuItemImage* item =
        Commons::CreateImageMenuItem("Close_Bt.png", "Close_Bt_t.png", layer, close);
    item->setAnchorPoint({0, 0});
    item->setPosition(330, 541);
    engine::Menu* menu = engine::Menu::create({item});
    // The menu sits at the background's origin, which makes the close button's position a position
    // on the background.
    menu->setPosition(0, 0);
    bg->addChild(menu, 0, kCloseMenu);
    return bg;
}

namespace {

// Nodes of the mine and shop panels go with them.
void ForgetPanelNodes(MainBtnLayer* layer) {
    // Cleared together with the removal, so later code finds null instead of a node belonging to a
    // panel that is gone.
    layer->pChestMenu = nullptr;
    layer->pChestCover = nullptr;
    layer->pRefillLabel = nullptr;
    layer->pMineGoldLabel = nullptr;
    layer->pGoldBox = nullptr;
    layer->pRewardTimeLabel = nullptr;
}

}  // namespace

// Run passes false for enableMenu, as the rebuilt panel would disable the menu again at once.
// bPanelOpen has to be cleared here or the Open that follows would refuse.
void ButtonPanel::Drop(MainBtnLayer* layer, bool enableMenu) {
    layer->removeChildByTag(kPanel, true);
    ForgetPanelNodes(layer);
    layer->bPanelOpen = false;
    if (enableMenu) EnableMainMenu(layer, true);
}

void ButtonPanel::Drop(MainBtnLayer* layer, engine::Node* panel, bool enableMenu) {
    // Works on the given node, not on the tag, so the end of an old panel's fade cannot remove a
    // newer panel. The pointers are forgotten only when this node really goes, since otherwise
    // they may belong to that newer panel.
    if (panel && panel->getParent() == layer) {
        // The call can come from an action running on this very node, so a reference is held until
        // the removal is complete.
        engine::RefPtr<engine::Node> keep(panel);
        layer->removeChild(panel, true);
        ForgetPanelNodes(layer);
    }
    layer->bPanelOpen = false;
    if (enableMenu) EnableMainMenu(layer, true);
}

engine::MenuItemImage* ButtonPanel::RowButton(const std::string& normal, const std::string& pressed,
                                              const std::string& disabled, MainBtnLayer* layer,
                                              PanelHandler fn, int tag) {
    engine::Sprite* n = Commons::CreateSprite(normal);
    engine::Sprite* p = Commons::CreateSprite(pressed);
    engine::Sprite* d = Commons::CreateSprite(disabled);
    // A null result is passed on to the caller; both attach functions accept it and then do
    // nothing.
    ScrollButtonLayer* item = ScrollButtonLayer::buttonWithFile(n, p, d, layer, fn);
    if (!item) return nullptr;
    item->setAnchorPoint({0, 0});
    item->setTag(tag);
    return item;
}

void ButtonPanel::AttachRowButton(engine::Node* row, engine::MenuItemImage* button, float x, float y) {
    if (!button) return;
    button->setPosition(x, y);
    // The button's own tag is handed over again, so the row can look the button up by the same
    // number the handler reads.
    row->addChild(button, 0, button->getTag());
}

void ButtonPanel::AttachRight(engine::Node* row, engine::MenuItemImage* button) {
    if (!button) return;
    // For a row of 340 by 60 and a button of 80 by 40, the button goes to x 258 and y 10.
    const engine::Size r = row->getContentSize();
    const engine::Size b = button->getContentSize();
    AttachRowButton(row, button, r.width - b.width - 2, panelui::Centre(r.height, b.height));
}

engine::Sprite* ButtonPanel::NudgeRow(MainBtnLayer* layer, float iconX) {
    using namespace panelui;
    // The block is returned without a parent, for the caller to stack with PanelList::AddRow,
    // which overwrites the y of 0 given here.
    engine::Sprite* block = AddSprite(nullptr, "block.png", 18.7f, 0);
    const float H = block->getContentSize().height;
    engine::Sprite* icon = AddSprite(block, "Store_Dia.png", iconX, 0);
    icon->setPositionY(Centre(H, icon->getContentSize().height));
    engine::LabelTTF* text = AddLabel(block, panel::Text("need_cash_desc"), Commons::GetFontName(), 12,
                                      iconX + icon->getContentSize().width + 3, 0);
    text->setColor({0, 0, 0});
    text->setPositionY(Centre(H, text->getContentSize().height));
    engine::MenuItemImage* btn = RowButton("block_Bt.png", "block_Bt_t.png", "block_Bt.png", layer,
                                           &MainBtnLayer::TouchNudgeStore, engine::kInvalidTag);
    const engine::Size b = btn->getContentSize();
    engine::LabelTTF* caption = AddLabel(btn, panel::Text("shop"), Commons::GetFontName(), 14, 0, 0);
    caption->setPosition(b.width / 2 - caption->getContentSize().width / 2,
                         Centre(b.height, caption->getContentSize().height));
    AttachRight(block, btn);
    return block;
}

void ButtonPanel::PetRow(MainBtnLayer* layer, PanelList& list, int tag, bool lineByNameHeight) {
    using namespace panelui;
    engine::Sprite* row = list.AddRow("block_adfree.png");
    // This local hides panelui::H for the rest of the function, so the helper of that name cannot
    // be called below.
    const float H = row->getContentSize().height;
    engine::Sprite* pet = AddSprite(row, "Pet1.png", 4, 0);
    pet->setScale(0.8f);
    pet->setColor({0, 0, 0});
    pet->setPositionY(Centre(H, ScaledH(pet)));
    pet->runAction(engine::RepeatForever::create(
        engine::Animate::create(engine::Animation::createWithFileNames({"Pet1.png", "Pet2.png"}, 0.3f))));
    // The width is taken unscaled although the pet is drawn at 0.8. With a width of 50 the drawn
    // pet ends at 44 and the name starts at 56.
    const float petW = pet->getContentSize().width;
    engine::LabelTTF* name =
        AddLabel(row, panel::Text("pet_name"), Commons::GetFontName(), 12, 4 + petW + 2, 0);
    name->setColor({0, 0, 0});
    name->setPositionY(Centre(H, name->getContentSize().height) + 10);
    engine::LabelTTF* func =
        AddLabel(row, panel::Text("pet_func"), Commons::GetFontName(), 10, 4 + petW + 5, 0);
    func->setColor({0, 0, 0});
    // Only the centring height changes, not the text. In a row 60 high with a name of 16 and a
    // function line of 12, the line lands at y 12 by the name's height and at 14 by its own.
    const float lineH = lineByNameHeight ? name->getContentSize().height : func->getContentSize().height;
    func->setPositionY(Centre(H, lineH) - 10);
    engine::MenuItemImage* btn = RowButton("block_ad_Bt.png", "block_ad_Bt_t.png", "block_ad_Bt.png", layer,
                                           &MainBtnLayer::BuyPet, tag);
    // The row is already in the list by now, so without a button it stays as a plain description.
    if (!btn) return;
    const engine::Size b = btn->getContentSize();
    engine::LabelTTF* caption = AddLabel(btn, panel::Text("special_price"), Commons::GetFontName(), 12, 0, 0);
    caption->setPosition(b.width / 2 - caption->getContentSize().width / 2,
                         Centre(b.height, caption->getContentSize().height) + 10);
    // The amount is only text on the button and nothing here charges it, so it has to agree with
    // what BuyPet takes. The -10 puts it below the caption, which was raised by 10.
    PriceGroup(btn, "Diamond.png", 0.65f, "1500", Commons::GetFontName(Commons::FontKey::Second), 12, -10);
    AttachRight(row, btn);
}

// ---- List ----

PanelList::PanelList(float rowX) : rowX_(rowX) {
    engine::Layer* content = engine::Layer::create();
    content->setAnchorPoint({0, 0});
    content->setPosition(0, 0);
    content_ = content;
}

engine::Sprite* PanelList::AddRow(const std::string& block) {
    engine::Sprite* s = panelui::AddSprite(nullptr, block, rowX_, 0);
    AddRow(s);
    return s;
}

// The first row added is the lowest on screen, so builders add from the bottom up. The height is
// cut to a whole number after each row: two blocks of 60.5 go to y 0 and 64, and the height ends
// at 128. The width is that of the last row, not the widest; setWidth can replace it.
void PanelList::AddRow(engine::Sprite* block) {
    block->setAnchorPoint({0, 0});
    block->setPosition(rowX_, static_cast<float>(height_));
    content_->addChild(block);
    const engine::Size s = block->getContentSize();
    height_ = static_cast<int>(height_ + s.height + 4);
    width_ = static_cast<int>(s.width);
}

void PanelList::Finish(engine::Node* background, float d, engine::Vec2 viewPos, engine::Size viewSize) {
    // The content gets its size here, so every row must have been added before. The offset lines
    // the list's top up with the view's top: for a view of 422, a height of 600 and d 0 it is
    // -178, and -178 + 600 = 422.
    content_->setContentSize(engine::Size(static_cast<float>(width_), static_cast<float>(height_)));
    ScrollLayer* list = ScrollLayer::create();
    list->setAnchorPoint({0, 0});
    list->setPosition(0, 0);
    // If the scroll cannot be made, the background is left without a list and the caller is not
    // told.
    if (!list->CreateScroll(viewPos, viewSize, content_, content_->getContentSize(),
                            engine::ScrollDirection::Vertical,
                            engine::Vec2(0, viewSize.height - height_ - d)))
        return;
    background->addChild(list);
}

// ---- Purchase shape ----

bool PanelPurchase::Charge(MainBtnLayer* layer) const {
    // Nothing is changed until every check has passed, so a false return leaves the balances as
    // they were. The gate runs before the balance test, so its message takes precedence over the
    // one for a short balance.
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return false;
    if (gate && !gate()) return false;
    // Checked and charged as shown.
    const double price = panel::WholePrice(this->price);
    // A price from damaged data that would pay the player is refused.
    if (!(price > 0)) {
        // NaN ends up here as well, because no comparison with it is true; a test for price <= 0
        // would let it through.
        engine::Log("purchase refused: price %.17g is not positive", price);
        return false;
    }
    MoneyData& money = *r.money;
    const double balance = currency == Currency::Gems   ? static_cast<double>(money.nCash)
                           : currency == Currency::Keys ? static_cast<double>(money.nKey)
                                                        : money.nCoin;
    // A price equal to the balance is accepted and leaves zero. A whenShort handler replaces the
    // whole default, including the click sound.
    if (price > balance) {
        if (whenShort) {
            whenShort();
        } else {
            panel::Sound("btn1.wav");
            if (currency == Currency::Gems)
                panel::NeedGems(layer);
            else
                panel::Notice(layer,
                              panel::Text(currency == Currency::Keys ? "need_key" : "need_coin_title"));
        }
        return false;
    }
    // Tested after the balance, so a player who is short still gets the message while the layer is
    // busy. A second tap on a paid row stops here and is not charged twice.
    if (layer->bBuyBusy) return false;
    layer->bBuyBusy = true;
    // Has to come before the switch below, which lowers the coins.
    if (postCoins)
        SocialManager::CreateInstance()->RecordScore(Commons::FormatText("%.0f", money.nCoin), "G");
    switch (currency) {
        case Currency::Gems:
            // The price is no greater than the balance at this point, so the subtraction cannot
            // take it below zero.
            money.nCash -= static_cast<int>(price);
            break;
        case Currency::Keys:
            money.nKey -= static_cast<int>(price);
            break;
        case Currency::Coins:
            money.nCoin -= price;
            break;
    }
    return true;
}

bool PanelPurchase::Run(MainBtnLayer* layer) const {
    if (!Charge(layer)) return false;
    if (apply) apply();
    if (save) save();
    records::Money()->SaveData();
    // The old panel must go before the builder runs, because Open refuses while bPanelOpen is set.
    ButtonPanel::Drop(layer, false);
    if (rebuild) (layer->*rebuild)(nullptr);
    // A purchase paid in keys refreshes no counter here.
    if (currency == Currency::Gems)
        panel::RefreshCash();
    else if (currency == Currency::Coins)
        panel::RefreshCoin();
    panel::Sound("change_flight.wav");
    if (after) after();
    return true;
}

// ---- Closing ----

void MainBtnLayer::TouchCloseBtn(engine::RefObject* sender) {
    // While a purchase is under way the tap is dropped whole, with no flag changed.
    if (bBuyBusy) return;
    engine::RefPtr<engine::RefObject> keep(sender);
    bMinePanelOpen = false;
    // The tag marks a panel that is already closing, so another tap does not start a second
    // sequence on it. bPanelOpen stays set and the main menu disabled until the last step,
    // ObjctMoveFinished, removes the panel; until then Open refuses.
    if (engine::Node* bg = getChildByTag(kPanel); bg && !bg->getActionByTag(kClosingActionTag)) {
        engine::Action* seq = engine::Sequence::create(
            {engine::CallFuncN::create([this](engine::Node* n) { ShowAdSet(n); }),
             engine::EaseIn::create(engine::FadeOut::create(0), 2),
             engine::CallFuncN::create([this](engine::Node* n) { ObjctMoveFinished(n); })});
        seq->setTag(kClosingActionTag);
        bg->runAction(seq);
    }
    bChestOpened = false;
    records::Helper()->bPanelShown = false;
    // A call from code, with no sender, closes the panel but leaves the scene paused, so resuming
    // is up to that caller.
    if (!sender) return;
    if (panel::InLobby()) {
        if (Intro* lobby = panel::Lobby(this)) {
            lobby->GameResumeAll();
            lobby->ClearMemory();
            lobby->ShowTip();
        }
    } else {
        panel::ResumeScene(this);
    }
}

void MainBtnLayer::TouchCloseBtnShop(engine::RefObject* sender) {
    records::Helper()->bPopupOpen = false;
    // TouchCloseBtn returns nothing, so its reason to refuse is read beforehand; a refused close
    // keeps the shop's marks.
    const bool refused = bBuyBusy;
    TouchCloseBtn(sender);
    if (refused) return;
    bShopOpen = false;
    bRewardLabelOn = false;
}

void MainBtnLayer::ObjctMoveFinished(engine::Node* node) {
    ButtonPanel::Drop(this, node, true);
}

void MainBtnLayer::ShowAdSet(engine::Node*) {
    // Below 100 coins, or with a prompt still pending, the count is left alone and no new prompt
    // is set.
    MoneyData* money = panel::Records::Get().money;
    if (!money || money->nCoin < 100) return;
    if (bPromptChest || bPromptSkill || bPromptInvest) return;
    // 14 is tested first because its multiples are also multiples of 7: counts 14 and 28 set the
    // chest prompt, 7 and 21 go to the draw. The extra increment moves the count off the multiple,
    // so closing again without another Open does not set a second prompt.
    if (nClickCount % 14 == 0) {
        nClickCount += 1;
        bPromptChest = true;
    } else if (nClickCount % 7 == 0) {
        const int draw = Commons::GetRandom(true, 3);
        if (draw == 0)
            bPromptInvest = true;
        else
            bPromptSkill = true;
        nClickCount += 1;
    }
}
