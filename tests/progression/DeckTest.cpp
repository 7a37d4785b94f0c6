// The deck and top menu by scene and floor, the deck gold label on its timer,
// the deck badges, and the top-menu handlers.

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "platform/scene/Scheduler.h"

using namespace MainBtnLayerTag;

namespace {

// Images of the items of a menu, in child order.
std::vector<std::string> Items(engine::Node* menu) {
    // A missing menu gives an empty list, which is how the table below says that the layer has no
    // main menu.
    std::vector<std::string> out;
    if (!menu) return out;
    for (engine::Node* c : menu->getChildren()) out.push_back(c->describeContent());
    return out;
}

}  // namespace

class DeckTest : public PanelFixture {
  protected:
    // A layer built for a battle: its parent is a plain layer of the scene.
    MainBtnLayer* OpenBattle() {
        Director()->setContentScaleFactor(2);
        Helper().nSceneId = SCENE_BATTLE;
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* battle = engine::Layer::create();
        scene->addChild(battle);
        Director()->runWithScene(scene);
        layer = MainBtnLayer::create();
        // InitLayer runs before addChild, so the layer has no parent yet while it builds, and the
        // scene id must be set before this point. Unlike AddLayer, this helper does not enter the
        // layer in the GameHelper.
        layer->InitLayer();
        battle->addChild(layer, 10, kLayer);
        StepFrames();
        return layer;
    }
};

TEST_F(DeckTest, MenusByScenePlayerAndFloor) {
    struct Case {
        bool lobby;
        int floor;
        bool bM;
        bool hasDouble;
        bool isDouble;
        std::vector<std::string> main;  // empty: no main menu on the layer
        std::vector<std::string> top;
    };
    const std::vector<std::string> deck9 = {"main_btn_s.png", "main_btn_l.png", "main_btn_half.png",
                                            "main_btn_half.png", "Shop_new.png"};
    const std::vector<std::string> deck10 = {"main_btn_s.png",    "main_btn_l.png", "main_btn_half.png",
                                             "main_btn_half.png", "game_btn.png",   "Shop_new.png"};
    const std::vector<std::string> top = {"setting_bt.png", "Share.png", "Play_Bt.png", "Cloud_Bt.png"};
    std::vector<std::string> topNormal = top, topFast = top;
    topNormal.insert(topNormal.end(), {"ori_btn.png", "double_btn_t.png"});
    topFast.insert(topFast.end(), {"ori_btn_t.png", "double_btn.png"});
    // game_btn.png joins the deck from floor 10, or from floor 3 when bM is set; 9 and 2 are the
    // last floors without it. The speed pair needs both the lobby and bHasDouble, and bIsDouble
    // then decides which of the two wears its _t image. The battle rows show the same two top
    // buttons whatever the floor and the flags.
    const Case cases[] = {
        {true, 9, false, false, false, deck9, top},
        {true, 10, false, false, false, deck10, top},
        {true, 3, true, false, false, deck10, top},
        {true, 2, true, false, false, deck9, top},
        {true, 10, false, true, false, deck10, topNormal},
        {true, 10, false, true, true, deck10, topFast},
        {false, 10, false, true, true, {}, {"Pause_Bt.png", "Share.png"}},
        {false, 9, false, false, false, {}, {"Pause_Bt.png", "Share.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lobby ? "lobby" : "battle") << " floor " << c.floor << " bM "
                                        << c.bM << " double " << c.hasDouble << c.isDouble);
        Director()->reset();
        ResetHelper();
        // The reset ends the scene that held the old lobby. NewLayer reuses a pointer that is not
        // null, so a stale one must not be left here.
        lobby = nullptr;
        if (c.lobby) OpenLobby();
        Stage().nNowB = c.floor;
        HelperData().bM = c.bM;
        Energy().bHasDouble = c.hasDouble;
        Energy().bIsDouble = c.isDouble;
        // OpenLobby built its layer before the case set the records, so a lobby case needs a
        // rebuilt one.
        MainBtnLayer* l = c.lobby ? NewLayer() : OpenBattle();
        EXPECT_EQ(Items(l->getChildByTag(kMainMenu)), c.main);
        EXPECT_EQ(Items(l->pTopMenu), c.top);
        EXPECT_EQ(l->pMiniGameBtn != nullptr, c.lobby && c.main == deck10);
        EXPECT_EQ(l->pSpeedDoubleBtn != nullptr, c.lobby && c.hasDouble);
        if (!c.lobby) {
            // Nothing of the unused deck is left pointing at freed nodes.
            EXPECT_EQ(l->pWeaponBtn, nullptr);
            EXPECT_EQ(l->pDeckGoldLabel, nullptr);
        }
        // The skill button is made in both scenes but hangs on no parent, so it can be reached
        // through this member and not by a search of the tree.
        EXPECT_NE(l->pSkillBtn, nullptr);
        EXPECT_EQ(l->pSkillBtn->getParent(), nullptr);
    }
}

TEST_F(DeckTest, GoldLabelFollowsTheMineOnItsInterval) {
    struct Case {
        double gold;
        std::string text;
        float size;
    };
    // The font size follows the amount when the label is built: 999,999,999 is the last to get 16,
    // and one more gold drops it to 12.
    const Case sizes[] = {{999999999, "999,999,999", 16},
                          {1e9, "1,000,000,000", 12},
                          {1e12, "1,000,000,000,000", 10},
                          {1e14, "100,000,000,000,000", 8}};
    OpenLobby();
    Stage().nNowB = 1;  // no yield: the mine stays as set
    HelperData().nMaxMineG = 1e15;
    for (const Case& c : sizes) {
        HelperData().nMineG = c.gold;
        MainBtnLayer* l = NewLayer();
        ASSERT_NE(l->pDeckGoldLabel, nullptr);
        EXPECT_EQ(l->pDeckGoldLabel->getString(), c.text);
        EXPECT_FLOAT_EQ(l->pDeckGoldLabel->getFontSize(), c.size);
        const float w = l->pDeckGoldLabel->getContentSize().width;
        // The position follows the width of the text: a label 40 wide would stand at 110.5 - 20 =
        // 90.5.
        EXPECT_FLOAT_EQ(l->pDeckGoldLabel->getPositionX(), 110.5f - w / 2);
    }

    // First day: every 2 s; the text changes, the size stays, the label is
    // centred at 94.5 from then on.
    HelperData().nDayCount = 1;
    HelperData().nMineG = 5;
    MainBtnLayer* l = NewLayer();
    HelperData().nMineG = 1234567;
    // 1.5 s is short of the 2 s interval, so the old text must still stand; the 0.6 s below brings
    // the total to 2.1 s.
    StepSeconds(1.5f);
    EXPECT_EQ(l->pDeckGoldLabel->getString(), "5");
    StepSeconds(0.6f);
    EXPECT_EQ(l->pDeckGoldLabel->getString(), "1,234,567");
    EXPECT_FLOAT_EQ(l->pDeckGoldLabel->getFontSize(), 16);
    EXPECT_FLOAT_EQ(l->pDeckGoldLabel->getPositionX(), 94.5f - l->pDeckGoldLabel->getContentSize().width / 2);

    // Later days with golden dwarves: every 0.5 s.
    HelperData().nDayCount = 3;
    Energy().bDDworf = true;
    HelperData().nMineG = 1;
    l = NewLayer();
    HelperData().nMineG = 42;
    // Past the 0.5 s interval but well short of the first day's 2 s, so the new text proves the
    // faster one.
    StepSeconds(0.55f);
    EXPECT_EQ(l->pDeckGoldLabel->getString(), "42");
}

TEST_F(DeckTest, BadgesShowExactlyWhileTheirRuleHolds) {
    OpenLobby();
    // The start state meets no badge rule: no form left to unlock, no coins or gems, and an empty
    // mine.
    for (auto* o : Knights().arKnightList->items()) static_cast<KnightItem*>(o)->is_open = true;
    for (auto* o : Wizards().arMagicList->items()) static_cast<WizardItem*>(o)->is_open = true;
    Money().nCash = 0;
    Money().nCoin = 0;
    HelperData().nMineG = 0;
    HelperData().nMaxMineG = 1000;
    HelperData().nDfG = 1;
    Stage().nNowB = 1;  // no yield: the mine stays as set
    MainBtnLayer* l = NewLayer();
    auto badged = [](engine::Node* b) { return b && b->getChildByTag(kBadge) != nullptr; };
    StepSeconds(1.05f);
    EXPECT_FALSE(badged(l->pWeaponBtn));
    EXPECT_FALSE(badged(l->pMineBtn));
    EXPECT_FALSE(badged(l->pKnightBtn));
    EXPECT_FALSE(badged(l->pWizardBtn));

    // A locked knight 3 floors ahead needs 3 gems; a wizard one needs 4.
    auto* knight = static_cast<KnightItem*>(Knights().arKnightList->items()[1]);
    auto* wizard = static_cast<WizardItem*>(Wizards().arMagicList->items()[1]);
    // The gap is 4 - 1 = 3 floors. The knight asks the gap itself, the wizard one and a half times
    // as much, cut to a whole number: 4.5 becomes 4. So 3 gems bring the knight's badge only, 4
    // bring the wizard's too, and 2 bring neither.
    knight->is_open = false;
    knight->unlock_floor = 4;
    wizard->is_open = false;
    wizard->unlock_floor = 4;
    Money().nCash = 3;
    StepSeconds(1.0f);
    EXPECT_TRUE(badged(l->pKnightBtn));
    EXPECT_FALSE(badged(l->pWizardBtn));
    Money().nCash = 4;
    StepSeconds(1.0f);
    EXPECT_TRUE(badged(l->pWizardBtn));
    EXPECT_EQ(l->bWizardBadge, true);
    // The rule failing again takes the badge away; holding keeps exactly one.
    Money().nCash = 2;
    StepSeconds(1.0f);
    EXPECT_FALSE(badged(l->pKnightBtn));
    EXPECT_FALSE(badged(l->pWizardBtn));
    EXPECT_FALSE(l->bKnightBadge);

    // The mine: full whatever the balances.
    HelperData().nMineG = 1000;
    // Longer than the other steps, so that a second icon laid over the first would show up in the
    // count.
    StepSeconds(2.0f);
    EXPECT_TRUE(badged(l->pMineBtn));
    EXPECT_EQ(CountContent(l->pMineBtn, "Noti_icon.png"), 1);
    HelperData().nMineG = 10;
    StepSeconds(1.0f);
    EXPECT_FALSE(badged(l->pMineBtn));
    // The top of the ladder asks 100 gems.
    HelperData().nDfG = 500000;
    Money().nCash = 99;
    StepSeconds(1.0f);
    EXPECT_FALSE(badged(l->pMineBtn));
    Money().nCash = 100;
    StepSeconds(1.0f);
    EXPECT_TRUE(badged(l->pMineBtn));
}

TEST_F(DeckTest, WeaponBadgeIgnoresTheManaStat) {
    Money().nCash = 0;
    Money().nCoin = 0;
    MainBtnLayer* l = OpenLobby();
    // Enough of everything for mana only.
    HeroItem* mana = Heroes().GetHeroDataItem(HERO_DATA_MP);
    ASSERT_NE(mana, nullptr);
    const double price = Heroes().GetUpgradeHeroDataPrice(HERO_DATA_MP);
    double cheapest = 1e300;
    for (int t = HERO_DATA_M_HP; t <= HERO_DATA_W_HEAL; ++t)
        cheapest = std::min(cheapest, Heroes().GetUpgradeHeroDataPrice(static_cast<HERO_DATA_TYPE>(t)));
    // Mana alone can be affordable only if it costs less than each stat in the loop; otherwise the
    // same balance would buy another stat and bring the badge, so this half is passed over. Coins
    // and gems both get the price, and the result does not hang on which of them is asked.
    if (price < cheapest) {
        Money().nCoin = price;
        Money().nCash = static_cast<int>(price);
        StepSeconds(1.05f);
        EXPECT_EQ(l->pWeaponBtn->getChildByTag(kBadge), nullptr);
    }
    // With plenty of both the badge must appear, which shows that the check does run on this
    // layer.
    Money().nCoin = 1e12;
    Money().nCash = 100000;
    StepSeconds(1.0f);
    EXPECT_NE(l->pWeaponBtn->getChildByTag(kBadge), nullptr);
}

TEST_F(DeckTest, NoBadgeAndNoGoldChangeInTheBattle) {
    Money().nCash = 100000;
    Money().nCoin = 1e12;
    // Rich balances and a full mine would bring badges in the lobby, so their absence here comes
    // from the scene.
    HelperData().nMineG = HelperData().nMaxMineG;
    MainBtnLayer* l = OpenBattle();
    StepSeconds(3.0f);
    EXPECT_FALSE(l->bWeaponBadge || l->bMineBadge || l->bKnightBadge || l->bWizardBadge);
    EXPECT_EQ(CountContent(l, "Noti_icon.png"), 0);
}

TEST_F(DeckTest, CloudButtonOnlyClicksWhileAPopupIsOpen) {
    MainBtnLayer* l = OpenLobby();
    Helper().bPopupOpen = true;
    ClearSounds();
    Tap(FindButton(l->pTopMenu, "Cloud_Bt.png"));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"btn1.wav"});
    // The click sound comes before the popup check and the count after it: this tap is heard but
    // not counted.
    EXPECT_EQ(l->nClickCount, 0);
    Helper().bPopupOpen = false;
    Tap(FindButton(l->pTopMenu, "Cloud_Bt.png"));
    EXPECT_EQ(l->nClickCount, 1);
    Tap(FindButton(l->pTopMenu, "Play_Bt.png"));
    EXPECT_EQ(l->nClickCount, 2);
}

TEST_F(DeckTest, ChestRowIsOpenAtOrAboveFullEnergy) {
    MainBtnLayer* l = OpenLobby();
    engine::Menu* chest = engine::Menu::create();
    engine::Node* cover = engine::Node::create();
    engine::LabelTTF* refill = engine::LabelTTF::create("", "Thonburi", 12);
    // The row's nodes are made by hand, so no mine panel has to be opened. Adding them to the
    // layer keeps them alive while its members point at them.
    for (engine::Node* n : {static_cast<engine::Node*>(chest), cover, static_cast<engine::Node*>(refill)})
        l->addChild(n);
    l->pChestMenu = chest;
    l->pChestCover = cover;
    l->pRefillLabel = refill;
    struct Case {
        int energy;
        bool open;
    };
    const int max = Energy().nEnergyMAX;
    // One below, exactly at and above the maximum: a test for equality would wrongly close the row
    // at max + 2.
    const Case cases[] = {{max - 1, false}, {max, true}, {max + 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        Energy().nNowEnergy = c.energy;
        // Only while the mine panel is open.
        l->bMinePanelOpen = false;
        // Set to the opposite of what the case expects. The first CheckTimer must leave it so,
        // because the panel is closed, and the change after the second can then come only from
        // that call.
        chest->setVisible(!c.open);
        l->CheckTimer(1);
        EXPECT_EQ(chest->isVisible(), !c.open);
        l->bMinePanelOpen = true;
        l->CheckTimer(1);
        EXPECT_EQ(chest->isVisible(), c.open);
        EXPECT_EQ(chest->isEnabled(), c.open);
        EXPECT_EQ(cover->isVisible(), !c.open);
        EXPECT_EQ(refill->getString(), EnergyManager::CreateInstance()->GetRemainTime());
    }
}
