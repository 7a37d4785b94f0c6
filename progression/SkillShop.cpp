// The skill shop: the skills learned one after the other for coins, the
// skill-delay reductions for keys, and the weapon-level purchase. No flow of
// the game opens it.

#include "progression/SkillShop.h"

#include <string>

#include "lobby/Intro.h"
#include "lobby/StoryLayer.h"
#include "platform/core/Saturate.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "progression/ButtonPanel.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelBattle.h"
#include "progression/PanelSupport.h"
#include "state/Commons.h"
#include "state/GameHelper.h"
#include "state/records/EnergyData.h"
#include "state/records/HeroSkillData.h"
#include "state/records/InvestData.h"
#include "state/records/MoneyData.h"
#include "state/rules/EnergyManager.h"
#include "state/rules/HeroSkillManager.h"

using namespace panelui;

namespace {

// Maps a command digit to its arrow, in the numbering of the command pad's button tags. Any other
// digit gives a blank picture.
const char* ArrowImage(int digit) {
    switch (digit) {
        case 1:
            return "Cmd_Left.png";
        case 2:
            return "Cmd_Up.png";
        case 3:
            return "Cmd_Right.png";
        case 4:
            return "Cmd_Down.png";
        default:
            return "blank.png";
    }
}

void RowBadge(engine::Node* row) {
    engine::Sprite* badge = Commons::CreateSprite("Noti_icon.png");
    badge->setAnchorPoint({0, 0});
    badge->setPosition(W(row) - W(badge) - 5, Centre(H(row), H(badge)));
    row->addChild(badge, 0, MainBtnLayerTag::kBadge);
    AlertBadge::Blink(badge);
}

// Builds one row in one of three forms, chosen by the skill's status. A status of 0 or less shows
// the arrows to enter, 1 shows a buy button, and anything higher puts a dark cover over the row.
void SkillRow(MainBtnLayer* layer, PanelList& list, HeroSkillManager& skills, const HeroSkillItem& item,
              double coins) {
    engine::Sprite* row = list.AddRow("weapon_item_bg.png");
    const float h = H(row);
    engine::Sprite* book = AddSprite(row, HeroSkillManager::GetHeroSkillBookImg(item.id), 5, 0);
    book->setPositionY(Centre(h, H(book)));
    engine::LabelTTF* name = AddLabel(row, HeroSkillManager::GetHeroSkillName(item.id),
                                      Commons::GetFontName(), 14, 5 + W(book) + 10, 0);
    name->setColor({0, 0, 0});
    name->setPositionY(Centre(h, H(name)));
    const int status = skills.GetSkillStatus(item.id);
    const float afterName = name->getPositionX() + W(name);
    if (status <= 0) {
        book->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::MoveBy::create(0.5f, {0, 1}), engine::MoveBy::create(0.5f, {0, -1})})));
        // Positions are cut to whole points: a name that ends at 101.6 puts the first arrow at
        // 106.
        float x = static_cast<float>(static_cast<int>(afterName + 5));
        for (int digit : SkillShop::CommandDigits(skills.GetSkillCommand(item.id))) {
            engine::Sprite* arrow = AddSprite(row, ArrowImage(digit), x, 0);
            arrow->setScale(0.5f);
            // Scaling does not change the size that H returns, so the half scale is multiplied in
            // by hand, here and in the step to the next arrow.
            arrow->setPositionY(h / 2 - 0.5f * H(arrow) / 2);
            x = static_cast<float>(static_cast<int>(x + 0.5f * W(arrow)));
        }
        engine::Sprite* done = AddSprite(row, "Cmd_Do.png", x, 0);
        done->setScale(0.3f);
        done->setPositionY(h / 2 - 0.3f * H(done) / 2);
        // The first skill's row gets a badge only while nNowSkill is 0 and the player holds 10
        // coins or fewer.
        if (item.id == 0 && skills.pHeroSkillData->nNowSkill == 0 && coins <= 10) RowBadge(row);
        return;
    }
    if (status == 1) {
        const double p = skills.GetSkillPrice(item.id);
        // The price travels with the button: BuySkill reads it back from the sender's tag and
        // charges that amount.
        engine::MenuItemImage* btn =
            ButtonPanel::RowButton("buy_btn.png", "buy_btn_t.png", "buy_btn.png", layer,
                                   &MainBtnLayer::BuySkill, static_cast<int>(p));
        if (btn) {
            engine::LabelTTF* t = AddLabel(btn, panel::Commas(p) + "G", Commons::GetFontName(), 14, 40, 0);
            t->setColor({0, 0, 0});
            t->setPositionY(Centre(H(btn), H(t)));
            ButtonPanel::AttachRowButton(row, btn, afterName + 10, Centre(h, H(btn)));
        }
        // The badge marks a skill that the coins at hand can pay for. It is judged when the row is
        // built, and each purchase of a skill builds the rows again.
        if (SkillShop::CanPay(coins, p)) RowBadge(row);
        return;
    }
    AddSprite(row, "weapon_item_black.png", 0, 0, 8);
}

// Adds the row that sells the next delay reduction. The amount n already bought sets the price,
// which BuySkillTime later reads from the button's tag.
void DelayRow(MainBtnLayer* layer, PanelList& list, int n) {
    engine::Sprite* row = list.AddRow("weapon_item_bg.png");
    const float h = H(row);
    std::string line;
    if (EnergyManager* e = EnergyManager::pEnergyManagerInstance_) line = e->GetNowNextSkillTime();
    engine::LabelTTF* t = AddLabel(row, line, Commons::GetFontName(), 12, 8, 0);
    t->setColor({0, 0, 0});
    t->setPositionY(Centre(h, H(t)));
    const int price = SkillShop::DelayPrice(n);
    engine::MenuItemImage* btn = ButtonPanel::RowButton("buy_btn_s.png", "buy_btn_s_t.png", "buy_btn_s.png",
                                                        layer, &MainBtnLayer::BuySkillTime, price);
    if (!btn) return;
    engine::Sprite* key = AddSprite(btn, "Key.png", 20, 0);
    key->setScale(0.7f);
    key->setPositionY(H(btn) / 2 - 0.7f * H(key) / 2);
    engine::LabelTTF* p = AddLabel(btn, std::to_string(price), Commons::GetFontName(), 13, 37, 0);
    p->setColor({0, 0, 0});
    p->setPositionY(Centre(H(btn), H(p)));
    ButtonPanel::AttachRowButton(row, btn, W(row) - W(btn) - 6, Centre(h, H(btn)));
}

// The story page: on the lobby's overlay, or the battle's (its counters first).
void OpenStory(MainBtnLayer* layer, const char* type, int page, bool hpmp) {
    if (panel::InLobby()) {
        // Without a story layer in the lobby, no page opens.
        if (StoryLayer* story = records::Helper()->pStoryLayer) story->CreateStory(type, page);
        return;
    }
    panel::battle::UpdateCounter(layer);
    // Only BuyInvest asks for this step; a learned skill passes false.
    if (hpmp) panel::battle::MakeHPMP(layer);
    panel::battle::CreateStory(layer, type, page);
}

int Tag(engine::RefObject* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : 0;
}

// A payment of the shop's rows: the click has played at the press, so a
// balance short of the price only tells.
PanelPurchase RowPayment(MainBtnLayer* layer, PanelPurchase::Currency currency, int price,
                         const char* shortText) {
    PanelPurchase p;
    p.currency = currency;
    p.price = price;
    p.postCoins = currency == PanelPurchase::Currency::Coins;
    // The callback keeps the bare pointer, so shortText must outlive the purchase. The callers
    // pass string literals, which do.
    p.whenShort = [layer, shortText] { panel::Notice(layer, panel::Text(shortText)); };
    return p;
}

}  // namespace

std::vector<int> SkillShop::CommandDigits(int command) {
    std::vector<int> digits;
    // Remainders come out last digit first, so each is put at the front. 123 gives 3, then 2 3,
    // then 1 2 3. A command of 0 or less gives an empty list.
    for (int c = command; c > 0; c /= 10) digits.insert(digits.begin(), c % 10);
    return digits;
}

int SkillShop::DelayPrice(int n) {
    // With reductions bought in steps of 4, the three purchases cost 200, 400 and 800 keys. The
    // 100 at the end covers values outside those steps.
    if (n <= 0) return 200;
    if (n == 4) return 400;
    if (n == 8) return 800;
    return 100;
}

bool SkillShop::CanPay(double balance, double price) {
    // A balance equal to the price is enough.
    return balance >= price;
}

// Opens the shop, or builds it again after a purchase when the sender is null. The click is
// counted even if another panel is open and nothing further happens.
void MainBtnLayer::TouchSkillBtn(engine::RefObject* sender) {
    nClickCount += 1;
    if (bPanelOpen) return;
    panel::Records r = panel::Records::Get();
    if (!r.ok() || !r.skills) return;
    // Comes after the record checks, so an early return never leaves the scene paused with no
    // panel to close.
    panel::PauseScene(this);
    records::Helper()->bPanelShown = true;
    bPanelOpen = true;
    ButtonPanel::EnableMainMenu(this, false);
    panel::Sound("btn1.wav");

    engine::Sprite* bg = AddSprite(nullptr, "masic_bg.png", 0, 0);
    const float Wb = W(bg), Hb = H(bg);
    // Opened by a tap, the panel starts a full height below the screen and slides up. Rebuilt from
    // code, it appears in place, so the player sees only the rows change.
    bg->setPosition(0, sender ? -Hb : 0);
    addChild(bg, 0, MainBtnLayerTag::kPanel);
    engine::LabelTTF* title = AddLabel(bg, panel::Text("skill"), Commons::GetFontName(), 25, 0, 0);
    title->setPosition(Wb / 2 - W(title) / 2, Hb - H(title) - 5);
    engine::LabelTTF* guide = AddLabel(bg, panel::Text("skill_guide"), Commons::GetFontName(), 16, 0, 0);
    guide->setPosition(Wb / 2 - W(guide) / 2, Hb - H(guide) - 40);
    engine::MenuItemImage* close =
        Commons::CreateImageMenuItem("Close_btn.png", "Close_btn_t.png", this, &MainBtnLayer::TouchCloseBtn);
    close->setAnchorPoint({0, 0});
    close->setPosition(Wb - W(close) - 2, Hb - H(close) - 2);
    engine::Menu* menu = engine::Menu::create({close});
    menu->setPosition(0, 0);
    bg->addChild(menu, 0, MainBtnLayerTag::kCloseMenu);

    PanelList list(0);
    if (engine::ObjectArray* table = r.skills->GetHeroSkillList()) {
        const auto& items = table->items();
        // The table is walked from its last item to its first, and the delay row is added after
        // all the skills.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (auto* item = dynamic_cast<HeroSkillItem*>(*it))
                SkillRow(this, list, *r.skills, *item, r.money->nCoin);
    }
    // A negative value is set to 0 before it chooses the price and decides whether the row is
    // shown.
    if (r.energy->nMinusDelaySkill < 0) r.energy->nMinusDelaySkill = 0;
    // The row is offered at 0, 4 and 8, and disappears once the reduction reaches 12.
    if (r.energy->nMinusDelaySkill < 12) DelayRow(this, list, r.energy->nMinusDelaySkill);
    list.Finish(bg, 0, {0, 2}, {320, 400});

    if (sender) bg->runAction(engine::EaseIn::create(engine::MoveBy::create(0.8f, {0, Hb}), 2));
}

// Takes the price from the pressed button, learns the next skill, rebuilds the shop and opens the
// story page for it.
void MainBtnLayer::BuySkill(engine::RefObject* sender) {
    if (bBuyBusy) return;
    engine::RefPtr<engine::RefObject> keep(sender);
    panel::Sound("btn1.wav");
    panel::Records r = panel::Records::Get();
    if (!r.ok() || !r.skills) return;
    // A failed charge leaves the skill count and the open panel as they were.
    if (!RowPayment(this, PanelPurchase::Currency::Coins, Tag(sender), "need_coin_title").Charge(this))
        return;
    HeroSkillData* data = r.skills->pHeroSkillData;
    // The addition stops at the largest int instead of overflowing.
    data->nNowSkill = engine::SaturatingAdd(data->nNowSkill, 1);
    // The skill is saved before the money, so an interruption between the two cannot leave the
    // player charged without the skill.
    data->SaveData();
    r.money->SaveData();
    // The old panel goes first, because TouchSkillBtn returns at once while bPanelOpen is set.
    ButtonPanel::Drop(this, false);
    TouchSkillBtn(nullptr);
    if (data->nNowSkill > 2) bPromptSkill = true;
    // The page is one ahead of the count: a purchase that raises nNowSkill from 0 to 1 opens page
    // 2.
    OpenStory(this, "skill", data->nNowSkill + 1, false);
    // The story's close releases the layer.
    bBuyBusy = true;
}

// Charges keys for the next reduction and shows the shop again with the new price. Unlike the two
// coin purchases, it ends with a notice and no story page.
void MainBtnLayer::BuySkillTime(engine::RefObject* sender) {
    if (bBuyBusy) return;
    engine::RefPtr<engine::RefObject> keep(sender);
    panel::Sound("btn1.wav");
    panel::Records r = panel::Records::Get();
    if (!r.ok()) return;
    if (!RowPayment(this, PanelPurchase::Currency::Keys, Tag(sender), "need_key").Charge(this)) return;
    const int n = r.energy->nMinusDelaySkill;
    // A negative value counts as 0, so the first step gives 4 in either case; 4 and 8 then lead on
    // to 8 and 12.
    r.energy->nMinusDelaySkill = n < 0 ? 4 : engine::SaturatingAdd(n, 4);
    r.energy->SaveData();
    r.money->SaveData();
    // The battle draws its own counters, so they are brought up to date here after the keys are
    // spent.
    if (!panel::InLobby()) panel::battle::UpdateCounter(this);
    panel::Notice(this, panel::Text("coin_sucess"));
    ButtonPanel::Drop(this, false);
    TouchSkillBtn(nullptr);
    // Nothing stays open on a key purchase: the layer is free again.
    bBuyBusy = false;
}

// Pays for one more level and opens its page over the panel that is already there, without
// rebuilding it.
void MainBtnLayer::BuyInvest(engine::RefObject* sender) {
    if (bBuyBusy) return;
    engine::RefPtr<engine::RefObject> keep(sender);
    panel::Sound("btn1.wav");
    panel::Records r = panel::Records::Get();
    if (!r.ok() || !r.invest) return;
    if (!RowPayment(this, PanelPurchase::Currency::Coins, Tag(sender), "need_coin_title").Charge(this))
        return;
    r.invest->nNowInvest = engine::SaturatingAdd(r.invest->nNowInvest, 1);
    // The prompt is set from the fourth level on, since the count has already been raised.
    if (r.invest->nNowInvest > 3) bPromptInvest = true;
    r.invest->SaveData();
    r.money->SaveData();
    // The page is the new count itself, not one above it as in BuySkill. The last argument also
    // has the battle redo its MakeHPMP step.
    OpenStory(this, "gun", r.invest->nNowInvest, true);
    // Set only after the story has been asked for, so further purchases are refused while it is
    // being read.
    bBuyBusy = true;
}
