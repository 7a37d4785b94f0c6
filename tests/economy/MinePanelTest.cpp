// The mine panel's rows and floor blocks, the purchases behind its rows and
// the gold collection.

#include <gtest/gtest.h>

#include <algorithm>

#include "EconomyFixture.h"
#include "platform/visuals/Menu.h"

class MinePanelTest : public EconomyFixture {
  protected:
    // Sets the floor first, as the panel is built from it during the press. Whether it opened is
    // for the test to check, since TouchInvestBtn can refuse.
    void Open(int floor) {
        Stage().nNowB = floor;
        layer_->TouchInvestBtn(nullptr);
    }
    std::vector<engine::Sprite*> Blocks() {
        std::vector<engine::Sprite*> out;
        // The white title plate shares the prefix but lies inside a block, so it is left out;
        // otherwise a block with its plate would count twice.
        for (auto* s : SpritesNamed("Work_Bg_"))
            if (s->getImageName() != "Work_Bg_White.png") out.push_back(s);
        return out;
    }
    static int Dwarves(engine::Node* block) {
        int n = 0;
        for (auto* c : block->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c);
                s && s->getImageName().find("dworfS_0") != std::string::npos)
                ++n;
        return n;
    }
    // The title sits two levels down: the first label on the block's white plate. Empty when there
    // is none.
    static std::string Title(engine::Node* block) {
        for (auto* c : block->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c); s && s->getImageName() == "Work_Bg_White.png")
                for (auto* t : s->getChildren())
                    if (auto* l = dynamic_cast<engine::LabelTTF*>(t)) return l->getString();
        return "";
    }
    // -1 means no cover, so the block is open; an opacity is not negative, so the sign alone tells
    // open from locked.
    static int CoverOpacity(engine::Node* block) {
        for (auto* c : block->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c); s && s->getImageName() == "Work_Block.png")
                return s->getOpacity();
        return -1;
    }
    // Blocks from the top of the list down: the content stacks upward.
    std::vector<engine::Sprite*> BlocksTopDown() {
        auto b = Blocks();
        std::sort(b.begin(), b.end(), [](auto* x, auto* y) { return x->getPositionY() > y->getPositionY(); });
        return b;
    }
};

TEST_F(MinePanelTest, FloorBlocksByFloor) {
    struct Row {
        int floor;
        int blocks;
        std::string top, bottom;
        std::vector<int> dwarves;    // top down, open blocks
        std::vector<int> opacities;  // the locked ones, top down
    };
    // Floor f has f - 1 dwarves, ten to a block, with four locked blocks below. Floor 12: 11
    // dwarves stand as 10 and 1, so two open blocks and four locked make 6. Floor 200: of 199
    // dwarves the list leaves out 60, as it starts at B61F, and shows 139 in 14 blocks; with the
    // locked ones that is 18.
    const Row rows[] = {
        {2, 5, "B1F ~ B10F", "B41F ~ B50F", {1}, {130, 160, 210, 255}},
        {11, 5, "B1F ~ B10F", "B41F ~ B50F", {10}, {130, 160, 210, 255}},
        {12, 6, "B1F ~ B10F", "B51F ~ B60F", {10, 1}, {130, 160, 210, 255}},
        {200,
         18,
         "B61F ~ B70F",
         "B231F ~ B240F",
         {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 9},
         {130, 160, 210, 255}},
    };
    for (const auto& r : rows) {
        // Takes the last row's panel away and clears its flag, so each press starts from a closed
        // panel and builds for the new floor.
        layer_->removeChildByTag(MainBtnLayerTag::kPanel, true);
        layer_->bPanelOpen = false;
        Open(r.floor);
        ASSERT_NE(Panel(), nullptr) << r.floor;
        auto blocks = BlocksTopDown();
        ASSERT_EQ(static_cast<int>(blocks.size()), r.blocks) << r.floor;
        EXPECT_EQ(Title(blocks.front()), r.top) << r.floor;
        EXPECT_EQ(Title(blocks.back()), r.bottom) << r.floor;
        std::vector<int> dwarves, opacities;
        for (auto* b : blocks) {
            int o = CoverOpacity(b);
            if (o < 0) {
                dwarves.push_back(Dwarves(b));
            } else {
                opacities.push_back(o);
                EXPECT_EQ(Dwarves(b), 0);
            }
        }
        EXPECT_EQ(dwarves, r.dwarves) << r.floor;
        EXPECT_EQ(opacities, r.opacities) << r.floor;
    }
}

TEST_F(MinePanelTest, GatesKeepThePanelShut) {
    // Floor 5 would open the panel, so the false INTRO_G is what keeps it shut.
    Helper().INTRO_G = false;
    Open(5);
    EXPECT_EQ(Panel(), nullptr);
    Helper().INTRO_G = true;
    Open(1);  // floor 1: the banner instead
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_FALSE(layer_->bPanelOpen);
    Open(2);
    EXPECT_NE(Panel(), nullptr);
    EXPECT_TRUE(layer_->bMinePanelOpen);
    EXPECT_TRUE(records::Helper()->bPanelShown);
    EXPECT_NE(layer_->pMineGoldLabel, nullptr);
    EXPECT_NE(layer_->pRefillLabel, nullptr);
}

TEST_F(MinePanelTest, RowsFollowTheirConditions) {
    // Defaults: capacity 100 -> 1,000 for 500 coins, dwarf gold 1G -> 5G for 80 gems.
    Open(2);
    EXPECT_TRUE(HasText("100 -> 1,000"));
    EXPECT_TRUE(HasText("500"));
    EXPECT_TRUE(HasText("1G ->"));
    EXPECT_TRUE(HasText("5G"));
    EXPECT_TRUE(HasText("80"));
    EXPECT_TRUE(SpritesNamed("ax_Bright.png").empty());      // first day: the invite row
    EXPECT_EQ(SpritesNamed("block_adfree.png").size(), 2u);  // chest and gold box only

    struct Case {
        int floor, days;
        bool golden, chest;
        int dfg;
        bool goldenRow, chestRow, dwarfRow;
    };
    // The golden row shows at floor 31 on day 2 while golden dwarves are not yet bought: the first
    // case misses the floor, the second the day, and the last has them bought. The dwarf row is
    // gone at an nDfG of 500000.
    const Case cases[] = {
        {30, 2, false, false, 1, false, true, true},
        {31, 1, false, false, 1, false, true, true},
        {31, 2, false, false, 1, true, true, true},
        {31, 2, true, true, 500000, false, false, false},
    };
    for (const auto& c : cases) {
        layer_->removeChildByTag(MainBtnLayerTag::kPanel, true);
        layer_->bPanelOpen = false;
        Helper().nDayCount = c.days;
        Helper().nDfG = c.dfg;
        Energy().bDDworf = c.golden;
        Energy().bChestUpgrade = c.chest;
        Open(c.floor);
        EXPECT_EQ(!SpritesNamed("ax_Bright.png").empty(), c.goldenRow) << c.floor << "/" << c.days;
        // Two of these images are there in each case, and the golden and chest rows add one each,
        // a bool counting as 0 or 1: the third case gives 2 + 1 + 1 = 4.
        EXPECT_EQ(SpritesNamed("block_adfree.png").size(), 2u + c.goldenRow + c.chestRow) << c.floor;
        EXPECT_EQ(!SpritesNamed("Dworf_Front.png").empty(), c.dwarfRow) << c.dfg;
    }
}

TEST_F(MinePanelTest, ChestRowFollowsTheEnergyTimer) {
    // Set before the press, so the panel is built with the energy already full and the chest menu
    // is shown rather than covered.
    Energy().nNowEnergy = Energy().nEnergyMAX;
    Open(2);
    ASSERT_NE(layer_->pChestMenu, nullptr);
    EXPECT_EQ(layer_->pRefillLabel->getString(), "MAX");
    EXPECT_TRUE(layer_->pChestMenu->isVisible());
    EXPECT_FALSE(layer_->pChestCover->isVisible());
}

TEST_F(MinePanelTest, PurchasesPayChangeAndSaveInOrder) {
    Stage().nNowB = 40;
    Helper().nDayCount = 3;
    // Each purchase is tried three times: one short, exact but busy, and exact. Only the last may
    // make changed true, which looks at the records in memory and in the store, so a purchase that
    // was not saved fails too.
    struct Case {
        const char* name;
        std::function<void(MainBtnLayer*)> buy;
        // Picks the balance that is cut by one: coins when true, cash when false.
        bool coins;
        std::function<void(MinePanelTest&)> fund;     // exactly the price
        std::function<bool(MinePanelTest&)> changed;  // in memory and stored
    };
    const Case cases[] = {
        {"capacity", [](MainBtnLayer* l) { l->UpgradeMaxMineBtn(nullptr); }, true,
         [](MinePanelTest& t) { t.Money().nCoin = 500; },
         [](MinePanelTest& t) {
             return t.Helper().nMaxMineG == 1000 && t.Money().nCoin == 0 &&
                    StoredNumber("GameHelper", "nMaxMineG") == 1000 && StoredNumber("Money", "nCoin") == 0;
         }},
        {"dwarf gold", [](MainBtnLayer* l) { l->UpgradeMineBtn(nullptr); }, false,
         [](MinePanelTest& t) { t.Money().nCash = 80; },
         [](MinePanelTest& t) {
             return t.Helper().nDfG == 5 && t.Money().nCash == 0 && StoredNumber("GameHelper", "nDfG") == 5 &&
                    StoredNumber("Money", "nCash") == 0;
         }},
        {"golden dwarves", [](MainBtnLayer* l) { l->UpgradeDworfDoubleBtn(nullptr); }, false,
         [](MinePanelTest& t) { t.Money().nCash = 700; },
         [](MinePanelTest& t) { return t.Energy().bDDworf && StoredBool("Energy", "bDDworf"); }},
        {"chest", [](MainBtnLayer* l) { l->UpgradeChestBox(nullptr); }, false,
         [](MinePanelTest& t) { t.Money().nCash = 500; },
         [](MinePanelTest& t) { return t.Energy().bChestUpgrade && StoredBool("Energy", "bChestUpgrade"); }},
    };
    for (const auto& c : cases) {
        // Short by one: nothing changes, only the click.
        GameApp::InitMangerAll();
        // Set again in each round, after InitMangerAll, since the panel opens on this flag and the
        // floor.
        Helper().INTRO_G = true;
        Helper().bSound = true;
        Stage().nNowB = 40;
        layer_->removeChildByTag(MainBtnLayerTag::kPanel, true);
        layer_->bPanelOpen = false;
        layer_->TouchInvestBtn(nullptr);
        c.fund(*this);
        if (c.coins)
            Money().nCoin -= 1;
        else
            Money().nCash -= 1;
        engine::AudioEngine::instance().clearCalls();
        c.buy(layer_);
        // 499 coins do not buy the capacity that costs 500; the click is still heard.
        EXPECT_FALSE(c.changed(*this)) << c.name;
        EXPECT_EQ(Effects(), std::vector<std::string>{"btn1.wav"}) << c.name;

        // Busy: silent, nothing changes.
        c.fund(*this);
        // The balance is exact again, so the flag alone stops this purchase; even the click is
        // left out.
        layer_->bBuyBusy = true;
        engine::AudioEngine::instance().clearCalls();
        c.buy(layer_);
        EXPECT_FALSE(c.changed(*this)) << c.name;
        EXPECT_TRUE(Effects().empty()) << c.name;
        layer_->bBuyBusy = false;

        // Exact balance: paid, changed, saved, rebuilt and not busy.
        engine::AudioEngine::instance().clearCalls();
        // No new funding: the busy press took nothing, so the exact price is still there.
        c.buy(layer_);
        EXPECT_TRUE(c.changed(*this)) << c.name;
        EXPECT_FALSE(layer_->bBuyBusy) << c.name;
        EXPECT_NE(Panel(), nullptr) << c.name;
        EXPECT_EQ(Effects().back(), "change_flight.wav") << c.name;
    }
}

TEST_F(MinePanelTest, OffLadderValuePaysAndStays) {
    Helper().nDfG = 7;
    Money().nCash = 100;
    Open(5);
    EXPECT_TRUE(HasText("5G"));  // the step shown is to 5
    layer_->UpgradeMineBtn(nullptr);
    EXPECT_EQ(Money().nCash, 0);
    EXPECT_EQ(Helper().nDfG, 7);
}

TEST_F(MinePanelTest, CollectMovesGoldToCoinsAndSavesBoth) {
    Helper().nMineG = 55;
    Money().nCoin = 10;
    Open(5);
    // 10 + 55 = 65. Both records must be saved: with the coins stored and nMineG not, the store
    // would still hold the 55 to be collected again.
    layer_->GetGold(nullptr);
    EXPECT_EQ(Money().nCoin, 65);
    EXPECT_EQ(Helper().nMineG, 0);
    EXPECT_EQ(StoredNumber("Money", "nCoin"), 65);
    EXPECT_EQ(StoredNumber("GameHelper", "nMineG"), 0);
    EXPECT_NE(Panel(), nullptr);
    EXPECT_EQ(layer_->pMineGoldLabel->getString(), "0");

    // A damaged negative total pays nothing.
    Helper().nMineG = -400;
    layer_->GetGold(nullptr);
    EXPECT_EQ(Money().nCoin, 65);
}

TEST_F(MinePanelTest, FullMinePulsesOnceAndCountsItsGuide) {
    Helper().nMaxMineG = 100;
    // Gold equal to the capacity counts as full, so the label already pulses when the panel is
    // built.
    Helper().nMineG = 100;
    Helper().MAX_GOLD_GUIDE = 0;
    Open(5);
    engine::LabelTTF* label = layer_->pMineGoldLabel;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getNumberOfRunningActions(), 1u);
    layer_->UpdateMineGold();
    layer_->UpdateMineGold();
    EXPECT_EQ(label->getNumberOfRunningActions(), 1u);  // one pulse, not three
    EXPECT_EQ(Helper().MAX_GOLD_GUIDE, 1);              // once per build
    // Below the capacity again, a refresh ends the pulse and writes the new number.
    Helper().nMineG = 50;
    layer_->UpdateMineGold();
    EXPECT_EQ(label->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(label->getString(), "50");
}

// The capacity grows ten-fold without bound: numbers of any length are
// written out whole, with their commas.
TEST_F(MinePanelTest, HugeNumbersAreWrittenOutWhole) {
    Helper().nMaxMineG = 1e71;
    Helper().nMineG = 1e70;
    Open(5);
    ASSERT_NE(layer_->pMineGoldLabel, nullptr);
    const std::string gold = layer_->pMineGoldLabel->getString();
    // 1e70 has 71 digits; groups of three from the right leave two in front, 71 = 2 + 23 x 3, so
    // there are 23 commas and 94 characters.
    EXPECT_EQ(gold.size(), 71u + 23u);
    // A double holds about 16 significant digits, so the check stays with the first eleven and
    // does not ask for zeros after them.
    EXPECT_EQ(gold.rfind("10,000,000,000", 0), 0u);
    EXPECT_EQ(std::count(gold.begin(), gold.end(), ','), 23);
}

TEST_F(MinePanelTest, GoldLabelRefreshWithoutPanelDoesNothing) {
    // No panel was opened, so there is no label to write to, and the refresh must not build a
    // panel either.
    layer_->UpdateMineGold();
    EXPECT_EQ(Panel(), nullptr);
}
