// The upgrade panel: hero stats for coins or gems, the one-time battle
// unlocks, the pet, the ten-floor buff and the promotion row.

#include "progression/UpgradePanel.h"

#include <string>
#include <vector>

#include "platform/core/Saturate.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Animation.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Menu.h"
#include "platform/visuals/Sprite.h"
#include "platform/visuals/Texture.h"
#include "progression/ButtonPanel.h"
#include "progression/MainBtnLayer.h"
#include "progression/PanelSupport.h"
#include "progression/PremiumUnlock.h"
#include "services/ServiceSettings.h"
#include "state/Commons.h"
#include "state/records/EnergyData.h"
#include "state/records/GameHelperData.h"
#include "state/records/MoneyData.h"
#include "state/records/StageData.h"
#include "state/rules/HeroManager.h"

using namespace panelui;

namespace {

// Builds the upgrade panel and starts the purchase of a hero stat. TouchWeaPonBtn reads the
// records, opens the popup and adds rows to a PanelList one after another; the Build functions
// pick what a row shows and attach a button whose handler is a MainBtnLayer method. A stat button
// carries the stat's id as its tag, and UpgradeHero reads that tag back to find price and
// currency. UpgradeHero names TouchWeaPonBtn as the rebuild step, so rows are drawn afresh rather
// than edited in place.
engine::LabelTTF* Colored(engine::LabelTTF* l, engine::Color3B c) {
    l->setColor(c);
    return l;
}

// "Selected_Bt.png" with the "get_done" text, in place of a button.
void OwnedMarker(engine::Node* row) {
    engine::Sprite* mark = AddSprite(row, "Selected_Bt.png", 0, 0);
    mark->setPosition(W(row) - W(mark) - 2, Centre(H(row), H(mark)));
    engine::LabelTTF* t =
        Colored(AddLabel(mark, panel::Text("get_done"), Commons::GetFontName(), 14, 0, 0), {90, 10, 10});
    t->setPosition(W(mark) / 2 - W(t) / 2, Centre(H(mark), H(t)));
}

void Lock(engine::Node* button) {
    engine::Sprite* lock = Commons::CreateSprite("Lock.png");
    // Anchored at its lower left corner, so the position set below is that of the corner, and
    // centring has to use the size after the 0.7 scale.
    lock->setAnchorPoint({0, 0});
    lock->setScale(0.7f);
    lock->setPosition(W(button) / 2 - ScaledW(lock) / 2, Centre(H(button), ScaledH(lock)));
    button->addChild(lock, 0, MainBtnLayerTag::kBadge);
}

// What sets one premium row apart from the others. title and desc are text keys looked up through
// panel::Text, not text to show. unlock is a reference, so the PremiumUnlock behind it must
// outlive the building of the row.
struct UnlockRow {
    const char* icon;
    const char* title;
    const char* desc;
    const PremiumUnlock& unlock;  // its price and floor gate
    bool owned;
    PanelHandler handler;
};

// Lays out one premium row in one of three states: owned (marker, no button), locked (button with
// a lock) or open (button, with a badge when the gems suffice). Ownership is tested before the
// lock, so an owned unlock never gets one.
void BuildUnlockRow(MainBtnLayer* layer, PanelList& list, const UnlockRow& u, int floor, int gems) {
    const int gate = u.unlock.floor;
    const int price = u.unlock.gems;
    engine::Sprite* row = list.AddRow("block_adfree.png");
    engine::Sprite* icon = AddSprite(row, u.icon, 2, 0);
    icon->setPositionY(Centre(H(row), H(icon)));
    const float tx = icon->getPositionX() + W(icon) + 3;
    engine::LabelTTF* title =
        Colored(AddLabel(row, panel::Text(u.title), Commons::GetFontName(), 12, tx, 0), {0, 0, 0});
    title->setPositionY(Centre(H(row), H(title)) + 8);
    // The notice names the floor where the row opens, the first above its gate.
    const std::string desc =
        floor > gate ? panel::Text(u.desc) : Commons::FormatText(panel::Text("condition_bf"), gate);
    engine::LabelTTF* d = Colored(AddLabel(row, desc, Commons::GetFontName(), 9, tx, 0), {100, 0, 0});
    d->setPositionY(Centre(H(row), H(d)) - 10);
    if (u.owned) {
        OwnedMarker(row);
        return;
    }
    engine::MenuItemImage* btn = ButtonPanel::RowButton(
        "block_ad_Bt.png", "block_ad_Bt_t.png", "block_ad_Bt.png", layer, u.handler, engine::kInvalidTag);
    if (!btn) return;
    PriceGroup(btn, "Diamond.png", 1, std::to_string(price), Commons::GetFontName(Commons::FontKey::Second),
               14, 0);
    // The gate floor itself is still locked: with a gate of 50, floor 50 shows the lock and floor
    // 51 does not. A locked button gets no badge even when the gems would do. For whole numbers,
    // gems > price - 1 means gems >= price.
    if (floor <= gate)
        Lock(btn);
    else if (gems > price - 1)
        AlertBadge::OnRow(btn);
    ButtonPanel::AttachRight(row, btn);
}

// Unlike the premium and stat rows this one has no price: its button carries a plain text and
// leads to GoBramblot.
void BuildPromotionRow(MainBtnLayer* layer, PanelList& list) {
    engine::Sprite* row = list.AddRow("block.png");
    engine::Sprite* icon = AddSprite(row, "glov2.png", 5, 0);
    icon->setPositionY(Centre(H(row), H(icon)));
    engine::Sprite* ad = AddSprite(icon, "AD_1.png", 0, 0);
    ad->setScale(0.8f);
    // Lines up the right edges of the mark and the icon; the scaled width is needed because the
    // mark is drawn at 0.8 of its size.
    ad->setPositionX(W(icon) - ScaledW(ad));
    const float tx = icon->getPositionX() + W(icon) + 3;
    engine::LabelTTF* title =
        Colored(AddLabel(row, panel::Text("bramblot"), Commons::GetFontName(), 14, tx, 0), {0, 0, 0});
    title->setPositionY(Centre(H(row), H(title)) + 8);
    engine::LabelTTF* d =
        Colored(AddLabel(row, panel::Text("bramblot_desc"), Commons::GetFontName(), 8, tx, 0), {100, 0, 0});
    d->setPositionY(Centre(H(row), H(d)) - 12);
    engine::MenuItemImage* btn =
        ButtonPanel::RowButton("block_Bt.png", "block_Bt_t.png", "block_Bt.png", layer,
                               &MainBtnLayer::GoBramblot, engine::kInvalidTag);
    if (!btn) return;
    engine::LabelTTF* t = AddLabel(btn, panel::Text("more_game"), Commons::GetFontName(), 14, 0, 0);
    t->setPosition(W(btn) / 2 - W(t) / 2, Centre(H(btn), H(t)));
    ButtonPanel::AttachRight(row, btn);
}

// Names the ten floors a buff covers, both ends included: 101 gives "Only B101F ~ B110F". The
// saturating add keeps a start near the top of int from overflowing.
std::string BuffRange(int n) {
    return "Only B" + std::to_string(n) + "F ~ B" + std::to_string(engine::SaturatingAdd(n, 9)) + "F";
}

void BuildBuffRow(MainBtnLayer* layer, PanelList& list, const panel::Records& r) {
    engine::Sprite* row = list.AddRow("block_adfree.png");
    engine::Sprite* icon = AddSprite(row, "BoyGirl_Front.png", 2, 0);
    icon->setPositionY(Centre(H(row), H(icon)));
    const float tx = icon->getPositionX() + W(icon) + 3;
    engine::LabelTTF* title =
        Colored(AddLabel(row, panel::Text("buff_status"), Commons::GetFontName(), 12, tx, 0), {0, 0, 0});
    title->setPositionY(Centre(H(row), H(title)) + 8);
    const bool active = r.stage->bBuffB;
    // A running buff keeps the floor it started on, while an offer counts from the current floor.
    const int n = active ? r.stage->nBuffB : r.stage->nNowB;
    engine::LabelTTF* range =
        Colored(AddLabel(row, BuffRange(n), Commons::GetFontName(), 12, tx, 0), {200, 0, 0});
    range->setPositionY(Centre(H(row), H(range)) - 10);
    if (active) {
        // Floors left, the current one included: a buff from 101 shows 10/10 on floor 101 and 1/10
        // on floor 110.
        const int left = r.stage->nBuffB - r.stage->nNowB + 10;
        engine::LabelTTF* count = Colored(
            AddLabel(row, std::to_string(left) + "/10", Commons::GetFontName(), 18, 0, 0), {50, 0, 0});
        count->setPosition(W(row) - W(count) - 45, Centre(H(row), H(count)));
        return;
    }
    engine::MenuItemImage* btn =
        ButtonPanel::RowButton("block_ad_Bt.png", "block_ad_Bt_t.png", "block_ad_Bt.png", layer,
                               &MainBtnLayer::UpgradeBuffBtn, engine::kInvalidTag);
    if (!btn) return;
    PriceGroup(btn, "Diamond.png", 1, "150", Commons::GetFontName(Commons::FontKey::Second), 14, 0);
    if (r.money->nCash > 99) AlertBadge::OnRow(btn);
    ButtonPanel::AttachRight(row, btn);
}

// Builds one stat row: portrait, six level blocks, level, value and the upgrade button. The mana
// stat gets just a portrait and a fixed text, so it returns before any price is asked for.
void BuildStatRow(MainBtnLayer* layer, PanelList& list, const panel::Records& r, HeroItem& item) {
    const bool mana = item.id == HERO_DATA_MP;
    engine::Sprite* row = list.AddRow(mana ? "block_adfree.png" : "block.png");
    const char* portrait = mana                                                          ? "BoyGirl_Front.png"
                           : (item.id == HERO_DATA_W_ATK || item.id == HERO_DATA_W_HEAL) ? "Girl_Front.png"
                                                                                         : "Boy_Front.png";
    engine::Sprite* icon = AddSprite(row, portrait, 2, 0);
    icon->setPositionY(Centre(H(row), H(icon)));
    if (mana) {
        engine::LabelTTF* t = Commons::CreateTextLabel(panel::Text("mp_done"), Commons::GetFontName(), 11,
                                                       engine::Size(230, 60), engine::TextHAlignment::CENTER,
                                                       engine::TextVAlignment::CENTER);
        t->setAnchorPoint({0, 0});
        t->setColor({0, 0, 60});
        t->setPosition(50, Centre(H(row), H(t)));
        row->addChild(t);
        return;
    }
    engine::LabelTTF* title =
        Colored(AddLabel(row, panel::Text(item.name), Commons::GetFontName(), 13, 50, 0), {0, 0, 0});
    title->setPositionY(Centre(H(row), H(title)) + 13);

    const int L = item.Level;
    // Six blocks show the progress within the current group of six levels. At level 8 the
    // remainder is 2, so two blocks take GetLevelBlock(8) and four are empty. At level 0 and at
    // multiples of 6 the remainder is 0, and all six take GetLevelBackBlock, so that level 12 does
    // not look like an empty bar.
    const bool partial = L != 0 && L % 6 != 0;
    float x = 50;
    for (int i = 0; i < 6; ++i) {
        std::string file;
        if (partial)
            file = i < L % 6 ? HeroManager::GetLevelBlock(L) : "Energy_Empty.png";
        else
            file = HeroManager::GetLevelBackBlock(L);
        engine::Sprite* block = AddSprite(row, file, x, 0);
        block->setPositionY(Centre(H(row), H(block)) - 12);
        x += W(block) + 4;
    }
    engine::LabelTTF* lv = Colored(
        AddLabel(row, "Lv." + std::to_string(L), Commons::GetFontName(Commons::FontKey::Second), 10, 140, 0),
        {50, 0, 0});
    lv->setPositionY(Centre(H(row), H(lv)) - 7);
    engine::LabelTTF* value = Colored(AddLabel(row, Commons::IntToString(item.Data),
                                               Commons::GetFontName(Commons::FontKey::Second), 8, 140, 5),
                                      {0, 50, 0});
    if (r.stage->bBuffB) {
        // The bonus shown is 30 percent of the value cut to a whole number, then lifted for small
        // results: 2 gives 0 and shows 1, 25 gives 7 and shows 8, 35 gives 10 and shows 11, while
        // 45 gives 13 and stays 13. It is for display; item.Data is left as it is.
        int b = static_cast<int>(static_cast<float>(item.Data) * 0.3f);
        if (b <= 0)
            b = 1;
        else if (b <= 10)
            b += 1;
        Colored(AddLabel(row, "+" + std::to_string(b), Commons::GetFontName(Commons::FontKey::Second), 8,
                         140 + W(value) + 1, 5),
                {150, 0, 0});
    }

    const auto type = static_cast<HERO_DATA_TYPE>(item.id);
    // One rounded price feeds the label, the font size and the badge, so the three agree with each
    // other.
    const double price = panel::WholePrice(r.heroes->GetUpgradeHeroDataPrice(type));
    const bool jewel = r.heroes->IsUpgradeJwery(type);
    // The tag is the link between this button and UpgradeHero; with another id the button would
    // buy another stat or none.
    engine::MenuItemImage* btn = ButtonPanel::RowButton("block_Bt.png", "block_Bt_t.png", "block_Bt.png",
                                                        layer, &MainBtnLayer::UpgradeHero, item.id);
    if (!btn) return;
    // The font shrinks as the number gets longer: 999,999,999 is drawn at 14, 1,000,000,000 at 9,
    // and prices from 1e13 at 7.
    const float size = price >= 1e13 ? 7 : price >= 1e9 ? 9 : 14;
    PriceGroup(btn, jewel ? "Diamond.png" : "Gold.png", 1, panel::Commas(price),
               Commons::GetFontName(Commons::FontKey::Second), size, 0);
    // Gems are widened to double so that both currencies go through one comparison.
    const double balance = jewel ? static_cast<double>(r.money->nCash) : r.money->nCoin;
    if (balance >= price) AlertBadge::OnRow(btn);
    ButtonPanel::AttachRight(row, btn);
}

}  // namespace

// Floors 101, 111 and 121 show the row whatever mx says, while 91 is too low and 105 needs a
// running buff with mx clear. So mx can hide the row only on floors that the first test turns
// down.
bool UpgradePanel::BuffRowShown(int floor, bool buffActive, bool mx) {
    return (floor > 100 && floor % 10 == 1) || (!mx && buffActive);
}

void MainBtnLayer::TouchWeaPonBtn(engine::RefObject*) {
    if (!ButtonPanel::Guards(this)) return;
    panel::Records r = panel::Records::Get();
    // Tested before Open, so when a record is missing no popup has been opened yet.
    if (!r.ok() || !r.heroes) return;
    engine::Sprite* bg =
        ButtonPanel::Open(this, "Up_Bg_Popup.png", TipRule::Always, &MainBtnLayer::TouchCloseBtn);
    if (!bg) return;

    const int floor = r.stage->nNowB;
    const int gems = r.money->nCash;
    const bool petFree = !r.energy->bHasP;
    // The parity of the game count moves the pet row: an even count puts it before the stats, an
    // odd one after the buff row. The two tests below exclude each other, so the row is added at
    // most once.
    const bool evenGames = r.helper->nGameCount % 2 == 0;

    PanelList list;
    list.AddRow(ButtonPanel::NudgeRow(this, 4));
    // Offered from floor 50, and only when the package check answers exactly 0; any other answer
    // leaves the row out.
    if (floor >= 50 && Commons::isPackageExisted(ServiceSettings::PromoPackageId()) == 0)
        BuildPromotionRow(this, list);
    BuildUnlockRow(this, list,
                   {"double_icon.png", "buff_speed", "buff_speed_desc", PremiumUnlock::kDouble,
                    r.energy->bHasDouble, &MainBtnLayer::UpgradeDoubleBtn},
                   floor, gems);
    BuildUnlockRow(this, list,
                   {"mana_icon.png", "mana_item", "mana_item_desc", PremiumUnlock::kMana, r.energy->bHasMana,
                    &MainBtnLayer::UpgradeMPBtn},
                   floor, gems);
    BuildUnlockRow(this, list,
                   {"Store_MagicDia.png", "magic_double", "magic_double_desc", PremiumUnlock::kFireLoad,
                    r.energy->bFL, &MainBtnLayer::UpgradeFireLoadBtn},
                   floor, gems);
    if (petFree && evenGames) ButtonPanel::PetRow(this, list, 1, false);

    // Textures loaded from here on take 4 bits per channel, half the memory of RGBA8888. The
    // setting is global, so control must reach the line that restores it; an early return in
    // between would leave later textures at the lower depth.
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA4444);
    if (engine::ObjectArray* heroes = r.heroes->GetHeroDataList()) {
        const auto& items = heroes->items();
        // Walks the list backwards, so the last stat is added first. Entries that are not a
        // HeroItem are passed over.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (auto* item = dynamic_cast<HeroItem*>(*it)) BuildStatRow(this, list, r, *item);
    }
    if (UpgradePanel::BuffRowShown(floor, r.stage->bBuffB, r.helper->MX)) BuildBuffRow(this, list, r);
    if (petFree && !evenGames) ButtonPanel::PetRow(this, list, 1, false);
    engine::TextureCache::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);

    list.Finish(bg);
}

// Prepares the purchase of the stat named by the sender's tag and leaves the rest to
// PanelPurchase::Run. The extra reference keeps the sender alive for the whole call, even if the
// rebuild drops the row it sits in.
void MainBtnLayer::UpgradeHero(engine::RefObject* sender) {
    engine::RefPtr<engine::RefObject> keep(sender);
    panel::Records r = panel::Records::Get();
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!r.ok() || !r.heroes || !node) return;
    const auto type = static_cast<HERO_DATA_TYPE>(node->getTag());
    // A tag that names no stat buys nothing.
    if (!r.heroes->GetHeroDataItem(type)) return;
    // Currency and price are read before Run, at the current level, since both may differ once
    // save has raised the stat. save captures r and type by value, so it does not depend on this
    // function's locals.
    PanelPurchase p;
    p.currency =
        r.heroes->IsUpgradeJwery(type) ? PanelPurchase::Currency::Gems : PanelPurchase::Currency::Coins;
    p.price = r.heroes->GetUpgradeHeroDataPrice(type);
    // The stat is raised and HeroData saved by the rule book.
    p.save = [r, type] { r.heroes->UpgradeHeroData(type); };
    p.rebuild = &MainBtnLayer::TouchWeaPonBtn;
    p.Run(this);
}
