// Every purchase of the panels in the one PanelPurchase shape: can pay,
// cannot pay, busy, an equal balance; records saved item first and money
// last, the counter refreshed, the sounds in order.

#include <gtest/gtest.h>

#include <functional>

#include "PanelFixture.h"
#include "lobby/TopLayer.h"
#include "progression/ButtonPanel.h"
#include "progression/PanelSupport.h"

using namespace MainBtnLayerTag;

namespace {

// One row of the purchase table. Setup, price and bought are functions because Buy restores the
// saved state first: each has to look at the records as they stand when it is called, not when the
// table was built.
struct Purchase {
    const char* name;
    bool gems;  // else coins
    std::function<void()> setup;
    std::function<double()> price;
    PanelHandler handler;
    int tag;
    const char* record;  // saved before MoneyData
    std::function<bool()> bought;
};

// Walks the stats in enum order and returns the first whose next level is paid in the wanted
// currency. The answer depends on the stat levels at the time of the call. When none matches,
// HERO_DATA_M_HP comes back whatever it costs.
HERO_DATA_TYPE StatPaidIn(bool gems) {
    HeroManager* h = HeroManager::CreateInstance();
    for (int t = HERO_DATA_M_HP; t <= HERO_DATA_W_HEAL; ++t)
        if (h->IsUpgradeJwery(static_cast<HERO_DATA_TYPE>(t)) == gems) return static_cast<HERO_DATA_TYPE>(t);
    return HERO_DATA_M_HP;
}

}  // namespace

class PanelPurchaseTest : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        StartInLobby();
    }

    // Builds the table that the paying and the refusing test both run. The lambdas keep the chosen
    // stats by value but look up items and records on each call, so a row stays valid after Buy
    // has restored the state.
    std::vector<Purchase> All() {
        auto level = [](HERO_DATA_TYPE t) {
            return HeroManager::CreateInstance()->GetHeroDataItem(t)->Level;
        };
        // Gives a setup that puts the player on floor f. A gated row needs a floor above its gate:
        // mana refuses on floor 400, so its row uses 401.
        auto floor = [](int f) { return [f] { Stage().nNowB = f; }; };
        auto fixed = [](double p) { return [p] { return p; }; };
        // List positions count from 0 while tags and the selected number count from 1. The second
        // form is therefore items()[1] here, but tag 2 and nSelectKnight == 2 in its row.
        auto knight2 = [] { return static_cast<KnightItem*>(Knights().arKnightList->items()[1]); };
        auto wizard2 = [] { return static_cast<WizardItem*>(Wizards().arMagicList->items()[1]); };
        // Both stats are chosen once, before a purchase has run. The coin row expects Level 1
        // afterwards, so the restored state must have that stat at level 0.
        const HERO_DATA_TYPE coinStat = StatPaidIn(false);
        const HERO_DATA_TYPE gemStat = StatPaidIn(true);
        return {
            // A stat's price is paid as shown: in whole coins or gems.
            {"stat for coins", false, floor(5),
             [=] { return panel::WholePrice(Heroes().GetUpgradeHeroDataPrice(coinStat)); },
             &MainBtnLayer::UpgradeHero, coinStat, "Hero", [=] { return level(coinStat) == 1; }},
            {"stat for gems", true,
             [=] {
                 // Raise the stat until its next level is paid in gems.
                 HeroItem* it = Heroes().GetHeroDataItem(gemStat);
                 while (!Heroes().IsUpgradeJwery(gemStat)) it->Level += 1;
             },
             [=] { return panel::WholePrice(Heroes().GetUpgradeHeroDataPrice(gemStat)); },
             &MainBtnLayer::UpgradeHero, gemStat, "Hero",
             [=] { return Heroes().GetHeroDataItem(gemStat)->Level > 0; }},
            {"floor buff", true, floor(101), fixed(150), &MainBtnLayer::UpgradeBuffBtn, -1, "Stage",
             [] { return Stage().bBuffB && Stage().nBuffB == 101; }},
            {"fire buff", true, floor(201), fixed(500), &MainBtnLayer::UpgradeFireLoadBtn, -1, "Energy",
             [] { return Energy().bFL; }},
            {"mana", true, floor(401), fixed(700), &MainBtnLayer::UpgradeMPBtn, -1, "Energy",
             [] { return Energy().bHasMana; }},
            {"double speed", true, floor(601), fixed(600), &MainBtnLayer::UpgradeDoubleBtn, -1, "Energy",
             [] { return Energy().bHasDouble && Energy().bIsDouble; }},
            {"pet", true, floor(1), fixed(1500), &MainBtnLayer::BuyPet, 1, "Energy",
             [] { return Energy().bHasP; }},
            {"knight form", true, floor(1), fixed(19), &MainBtnLayer::BuyItemKnightDirect, 2, "Knight",
             [=] { return knight2()->is_open && Knights().nSelectKnight == 2; }},
            {"wizard form", true, floor(1), fixed(13), &MainBtnLayer::BuyItemWizardDirect, 2, "Wizard",
             [=] { return wizard2()->is_open && Wizards().nSelectMagic == 2; }},
            {"every knight form", true, floor(1), fixed(1000), &MainBtnLayer::BuyItemKnightAll, -1, "Knight",
             [] { return static_cast<KnightItem*>(Knights().arKnightList->items()[7])->is_open; }},
            {"every wizard form", true, floor(1), fixed(1000), &MainBtnLayer::BuyItemWizardAll, -1, "Wizard",
             [] { return static_cast<WizardItem*>(Wizards().arMagicList->items()[7])->is_open; }},
            // The mine panel's rows.
            {"mine capacity", false, floor(5), fixed(500), &MainBtnLayer::UpgradeMaxMineBtn, -1, "GameHelper",
             [] { return HelperData().nMaxMineG == 1000; }},
            {"dwarf gold", true, floor(5), fixed(80), &MainBtnLayer::UpgradeMineBtn, -1, "GameHelper",
             [] { return HelperData().nDfG == 5; }},
            {"golden dwarves", true, floor(5), fixed(700), &MainBtnLayer::UpgradeDworfDoubleBtn, -1, "Energy",
             [] { return Energy().bDDworf; }},
            {"five-fold chest", true, floor(5), fixed(500), &MainBtnLayer::UpgradeChestBox, -1, "Energy",
             [] { return Energy().bChestUpgrade; }},
        };
    }

    // The balance relative to the price. For a price of 150, Plenty gives 155, Equal 150 and Short
    // 149.
    enum class Balance { Plenty, Equal, Short };

    // Runs the purchase on a fresh layer and the upgrade panel open.
    void Buy(const Purchase& p, Balance balance, bool busy) {
        // The state is restored before the layer is made, so nothing bought by the previous row
        // carries over.
        Restore();
        NewLayer();
        // Runs before the tap, so the panel opens on the floor and levels the row asks for.
        p.setup();
        Tap(layer->pWeaponBtn);
        // Read after setup, which may have raised the stat's level and with it the price, and
        // before the handler, because a bought level changes the price of the next one.
        const double price = p.price();
        const double have = balance == Balance::Plenty  ? price + 5
                            : balance == Balance::Equal ? price
                                                        : price - 1;
        // Set once the panel is already open, so the handler is judged on the balance at the
        // moment of the purchase and not on the one the rows were drawn with. Gems are whole
        // numbers, coins a double.
        if (p.gems)
            Money().nCash = static_cast<int>(have);
        else
            Money().nCoin = have;
        // Raised after the tap that opens the panel, so the handler is what meets it.
        layer->bBuyBusy = busy;
        // Drops what the setup and the opening tap have recorded. The tests compare the whole list
        // of saves and the first sounds, so leftovers would break them.
        ClearSounds();
        host().clearCalls();
        engine::Node* sender = engine::Node::create();
        // Item handlers learn from the tag which stat or form is meant; rows without an item pass
        // -1.
        sender->setTag(p.tag);
        MainBtnLayer* target = layer;
        const PanelHandler handler = p.handler;
        (target->*handler)(sender);
    }
    static double Have(bool gems) { return gems ? Money().nCash : Money().nCoin; }
};

// Runs each row with money to spare and with exactly the price. The equal balance is the edge: a
// check for more than the price, instead of at least the price, would fail here.
TEST_F(PanelPurchaseTest, PaysSavesRebuildsAndSounds) {
    for (const Purchase& p : All()) {
        for (Balance b : {Balance::Plenty, Balance::Equal}) {
            SCOPED_TRACE(testing::Message() << p.name << (b == Balance::Equal ? " equal" : " plenty"));
            Buy(p, b, false);
            EXPECT_TRUE(p.bought());
            // The balance was price + 5 or the price itself, so 5 or 0 must remain.
            EXPECT_DOUBLE_EQ(Have(p.gems), b == Balance::Equal ? 0 : 5);
            // Compares the whole list, so an extra save or a swapped order fails as well as a
            // missing one.
            EXPECT_EQ(Saves(), (std::vector<std::string>{p.record, "Money"}));
            // The stored amount must match the one in memory, which catches a save made before the
            // price was taken off.
            EXPECT_DOUBLE_EQ(StoredNumber("Money", p.gems ? "nCash" : "nCoin"), Have(p.gems));
            // Rebuilt in place, which ends the purchase.
            EXPECT_NE(Panel(), nullptr);
            EXPECT_TRUE(layer->bPanelOpen);
            EXPECT_FALSE(layer->bBuyBusy);
            // Guards the two indexed reads below. Further sounds may follow; the first two are
            // fixed.
            ASSERT_GE(Sounds().size(), 2u);
            EXPECT_EQ(Sounds()[0], "btn1.wav");
            EXPECT_EQ(Sounds()[1], "change_flight.wav");
            if (p.gems) {
                EXPECT_FALSE(host().callsTo("RecordScore").empty());  // the gem counter's post
            } else {
                // Stops here on null, since the next line reads the label through it.
                ASSERT_NE(Helper().pTopLayer, nullptr);
                EXPECT_EQ(Helper().pTopLayer->pCoinLabel->getString(), b == Balance::Equal ? "0" : "5");
            }
        }
    }
}

// The busy case gets plenty of money, so the flag alone can explain its refusal, and the short
// case runs with the flag down.
TEST_F(PanelPurchaseTest, ShortOrBusyChangesNothing) {
    for (const Purchase& p : All()) {
        for (bool busy : {false, true}) {
            SCOPED_TRACE(testing::Message() << p.name << (busy ? " busy" : " short"));
            Buy(p, busy ? Balance::Plenty : Balance::Short, busy);
            // This also binds the table: a row's bought must still be false after its own setup,
            // or a refused purchase would look like a completed one.
            EXPECT_FALSE(p.bought());
            EXPECT_TRUE(Saves().empty());
            // A refusal leaves the flag as it found it: it neither clears one already raised nor
            // leaves one behind.
            EXPECT_EQ(layer->bBuyBusy, busy);
            // A busy layer refuses before the click sound and shows no popup, so the checks and
            // the cleanup below do not apply.
            if (busy) {
                EXPECT_TRUE(Sounds().empty());
                continue;
            }
            // The click; short of gems, the not-enough-gems popup's own sound.
            const std::vector<std::string> click = {"btn1.wav"},
                                           clickAndPopup = {"btn1.wav", "area_pass.mp3"};
            EXPECT_EQ(Sounds(), p.gems ? clickAndPopup : click);
            if (p.gems)
                EXPECT_NE(lobby->getChildByTag(LOBBY_TAG_CHOICE_POPUP), nullptr);  // not-enough-gems popup
            else
                EXPECT_NE(lobby->getChildByTag(LOBBY_TAG_NOTICE_POPUP), nullptr);
            // Cleared so that the next row cannot pass on a popup left by this one.
            lobby->removeChildByTag(LOBBY_TAG_CHOICE_POPUP, true);
            lobby->removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
        }
    }
}

// Goes through the real button, where the table tests call the handlers directly, so it also
// covers the link from button and tag to handler.
TEST_F(PanelPurchaseTest, AStatButtonTapBuysOneLevel) {
    Money().nCoin = 100000;
    NewLayer();
    Tap(layer->pWeaponBtn);
    const HERO_DATA_TYPE stat = StatPaidIn(false);
    // Read before the tap, because buying raises the level and so changes the price.
    const double price = panel::WholePrice(Heroes().GetUpgradeHeroDataPrice(stat));
    engine::MenuItem* btn = FindButton(Panel(), "block_Bt.png", stat);
    ASSERT_NE(btn, nullptr);
    Tap(btn);
    EXPECT_EQ(Heroes().GetHeroDataItem(stat)->Level, 1);
    EXPECT_DOUBLE_EQ(Money().nCoin, 100000 - price);
    EXPECT_DOUBLE_EQ(StoredNumber("Money", "nCoin"), 100000 - price);
}

TEST_F(PanelPurchaseTest, WholePriceIsTheNumberTheLabelShows) {
    // Pairs of raw price and expected whole price. The last one is exact: doubles near 1e15 are
    // 0.125 apart, so the .5 survives and the tie goes to the even 1e15.
    const std::pair<double, double> cases[] = {
        {480 * static_cast<double>(0.8f), 384},  // 384.0000057: the error of the 0.8 factor
        {41.111111111111107, 41},
        {384, 384},
        {383.9999999, 384},
        {41.5, 42},  // halves to even, as "%.0lf"
        {42.5, 42},
        {0.6, 1},
        {1e15 + 0.5, 1e15},
    };
    for (const auto& [price, whole] : cases) {
        EXPECT_DOUBLE_EQ(panel::WholePrice(price), whole) << price;
        // The raw and the whole price must print alike, which ties the amount charged to the text
        // on the label.
        EXPECT_EQ(Commons::FormatText("%.0lf", price), Commons::FormatText("%.0lf", whole)) << price;
    }
}

// A price with a fraction (41.11 shows "41") is checked and charged as shown.
TEST_F(PanelPurchaseTest, AFractionalPriceIsChargedAsShown) {
    // 41 coins are below the raw 41.11 but cover the shown 41, so they buy and leave 0. 40 coins
    // are refused and stay 40.
    for (double coins : {41.0, 40.0}) {
        SCOPED_TRACE(coins);
        Restore();
        NewLayer();
        Money().nCoin = coins;
        bool applied = false;
        PanelPurchase p;
        p.currency = PanelPurchase::Currency::Coins;
        p.price = 41.111111111111107;
        // Stands in for handing over the item. It must run exactly when Run reports success.
        p.apply = [&] { applied = true; };
        EXPECT_EQ(p.Run(layer), coins >= 41);
        EXPECT_EQ(applied, coins >= 41);
        EXPECT_DOUBLE_EQ(Money().nCoin, coins >= 41 ? 0 : coins);
    }
}

// A fractional stat price (level 6 of an even stat: 384.0000057 coins) shows
// as "384"; 384 coins buy it and leave 0, in memory, in the store and on the
// counter; 383 coins are refused.
TEST_F(PanelPurchaseTest, APriceShownAsCoveredIsNeverRefused) {
    const HERO_DATA_TYPE stat = HERO_DATA_M_HP;
    for (double coins : {384.0, 383.0}) {
        SCOPED_TRACE(coins);
        Restore();
        // Level 5 is owned, so the button sells level 6.
        Heroes().GetHeroDataItem(stat)->Level = 5;
        ASSERT_FALSE(Heroes().IsUpgradeJwery(stat));
        // Makes sure the raw price really lies above 384. Were it exactly 384, the test would pass
        // without any rounding.
        ASSERT_GT(Heroes().GetUpgradeHeroDataPrice(stat), 384.0);
        Money().nCoin = coins;
        // Store and counter start from the same amount as memory. The refused pass expects 383 in
        // all three, and no purchase is there to write it.
        Money().SaveData();
        if (TopLayer* top = Helper().pTopLayer) top->UpdateCoin();
        NewLayer();
        Tap(layer->pWeaponBtn);
        engine::MenuItem* btn = FindButton(Panel(), "block_Bt.png", stat);
        ASSERT_NE(btn, nullptr);
        EXPECT_NE(FindContent(btn, "384"), nullptr);
        // The badge has to use the rounded price too: at 384 coins it shows, at 383 it does not.
        EXPECT_EQ(FindContent(btn, "Noti_icon.png") != nullptr, coins >= 384) << "the badge agrees";
        Tap(btn);
        const bool bought = coins >= 384;
        EXPECT_EQ(Heroes().GetHeroDataItem(stat)->Level, bought ? 6 : 5);
        EXPECT_DOUBLE_EQ(Money().nCoin, bought ? 0 : coins);
        EXPECT_DOUBLE_EQ(StoredNumber("Money", "nCoin"), Money().nCoin);
        ASSERT_NE(Helper().pTopLayer, nullptr);
        EXPECT_EQ(Helper().pTopLayer->pCoinLabel->getString(), bought ? "0" : "383");
        EXPECT_EQ(lobby->getChildByTag(LOBBY_TAG_NOTICE_POPUP) != nullptr, !bought);
        lobby->removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    }
}

TEST_F(PanelPurchaseTest, TagNamingNoItemIsIgnored) {
    // Both balances are ample, so a lack of money cannot be what stops these calls.
    Money().nCoin = 1e9;
    Money().nCash = 100000;
    NewLayer();
    Tap(layer->pWeaponBtn);
    host().clearCalls();
    ClearSounds();
    // SetSelectKnight buys nothing but picks its form by tag as well, so it has to ignore an
    // unknown one too.
    for (PanelHandler h : {&MainBtnLayer::UpgradeHero, &MainBtnLayer::BuyItemKnightDirect,
                           &MainBtnLayer::BuyItemWizardDirect, &MainBtnLayer::SetSelectKnight}) {
        engine::Node* sender = engine::Node::create();
        sender->setTag(99);
        MainBtnLayer* target = layer;
        (target->*h)(sender);
    }
    EXPECT_TRUE(Saves().empty());
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(Money().nCash, 100000);
    EXPECT_DOUBLE_EQ(Money().nCoin, 1e9);
}

// A price from damaged values in memory that would pay the player (a stat at
// level -5, a mine of capacity -100) is refused: nothing paid, nothing saved.
TEST_F(PanelPurchaseTest, PriceThatIsNotPositiveIsRefused) {
    const HERO_DATA_TYPE stat = StatPaidIn(false);
    struct Case {
        const char* name;
        std::function<void()> damage;
        PanelHandler handler;
        int tag;
    };
    const Case cases[] = {
        {"stat level -5", [=] { Heroes().GetHeroDataItem(stat)->Level = -5; }, &MainBtnLayer::UpgradeHero,
         stat},
        {"mine capacity -100", [] { HelperData().nMaxMineG = -100; }, &MainBtnLayer::UpgradeMaxMineBtn, -1},
        {"mine capacity 0", [] { HelperData().nMaxMineG = 0; }, &MainBtnLayer::UpgradeMaxMineBtn, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore();
        NewLayer();
        Stage().nNowB = 5;
        // The panel is opened on sound values and the damage comes after it, so the handler has to
        // work out the price from the damaged ones.
        Tap(layer->pWeaponBtn);
        c.damage();
        Money().nCoin = 1000;
        host().clearCalls();
        engine::Node* sender = engine::Node::create();
        sender->setTag(c.tag);
        MainBtnLayer* target = layer;
        (target->*c.handler)(sender);
        // Checked as an exact amount because a negative price would raise it: 1000 minus -50 would
        // be 1050.
        EXPECT_DOUBLE_EQ(Money().nCoin, 1000);
        EXPECT_TRUE(Saves().empty());
    }
}
