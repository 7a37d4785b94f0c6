// The upgrade panel's rows by floor, guide mark, buff, play count, owned
// unlocks and the promoted title's install answer; the unlock rows' locks and
// badges; the premium unlocks' gates; the speed toggles.

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "battle/Game.h"
#include "battle/GameLogicManager.h"
#include "lobby/ScrollLayer.h"
#include "platform/visuals/ScrollView.h"
#include "progression/UpgradePanel.h"

using namespace MainBtnLayerTag;

// These tests put the game state at chosen floors, gems and ownership, open the upgrade panel
// through the lobby's weapon button, and read the result back from the node tree, the managers and
// the stored values. The usual path is Restore, then the case's values, then OpenPanel, then a tap
// or a direct handler call. That order matters: Restore puts back what an earlier case changed, so
// values set before it would be lost. The speed tests use the toggles on the main layer too, and
// the last one follows the chosen speed into a battle.
class UpgradePanelTest : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        StartInLobby();
    }
    // The rows from the bottom up, each named by its icon ("+buff" for the
    // floor-buff row).
    std::vector<std::string> Rows() {
        // An empty result means no ScrollLayer was found, so a comparison fails with a readable
        // difference. The order is that of the scroll container's children, and a row without
        // children still adds an empty name, so it can't go uncounted.
        std::vector<std::string> out;
        engine::Node* list =
            Find(Panel(), [](engine::Node* n) { return dynamic_cast<ScrollLayer*>(n) != nullptr; });
        if (!list) return out;
        engine::Node* content = static_cast<ScrollLayer*>(list)->pScrollView->getContainer();
        for (engine::Node* row : content->getChildren()) {
            // The icon must be the row's first child; UnlockRowsLockAndBadgeByFloorAndGems finds
            // its rows by the same rule.
            std::string name =
                row->getChildren().empty() ? "" : row->getChildren().front()->describeContent();
            if (FindContent(row, "buff_status")) name += "+buff";
            out.push_back(name);
        }
        return out;
    }
    // Sets up no state of its own, so callers fill the managers first. A failed assertion here
    // leaves only this helper, not the test that called it.
    void OpenPanel() {
        NewLayer();
        Tap(layer->pWeaponBtn);
        ASSERT_NE(Panel(), nullptr);
    }
};

TEST_F(UpgradePanelTest, RowsInOrder) {
    const std::vector<std::string> stats = {"Girl_Front.png", "Girl_Front.png", "Boy_Front.png",
                                            "Boy_Front.png",  "Boy_Front.png",  "BoyGirl_Front.png"};
    struct Case {
        int floor;
        bool mx;
        bool buff;
        int games;
        bool pet;
        const char* installed;
        bool promo;
        bool upperPet;
        bool lowerPet;
        bool buffRow;
    };
    // From the first case to the second, floor and play count rise together, 49 to 50 and 4 to 5:
    // the glov2.png row appears and the pet row moves from below the stat rows to above them.
    // Owning the pet removes both pet rows. The buff row shows at 101 without a buff and at 103
    // with one, but not at 102 where MX is set.
    const Case cases[] = {
        {49, false, false, 4, false, "0", false, false, true, false},
        {50, false, false, 5, false, "0", true, true, false, false},
        {50, false, false, 5, false, "1", false, true, false, false},
        {101, false, false, 4, true, "0", true, false, false, true},
        {102, true, true, 4, true, "0", true, false, false, false},
        {103, false, true, 4, true, "0", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor << " MX " << c.mx << " buff " << c.buff);
        Restore();
        Stage().nNowB = c.floor;
        HelperData().MX = c.mx;
        Stage().bBuffB = c.buff;
        Stage().nBuffB = 101;
        HelperData().nGameCount = c.games;
        Energy().bHasP = c.pet;
        host().setAnswer("isPackageExisted", std::string(c.installed));
        OpenPanel();
        // Built in the order Rows reads, bottom row first, so both position and number are
        // compared. Floor 49 gives 1 + 3 + 1 pet + 6 stats = 11 rows; floor 101 gives 1 + 1 + 3 +
        // 6 + 1 buff row = 12.
        std::vector<std::string> want = {"Store_Dia.png"};
        if (c.promo) want.push_back("glov2.png");
        want.insert(want.end(), {"double_icon.png", "mana_icon.png", "Store_MagicDia.png"});
        if (c.lowerPet) want.push_back("Pet1.png");
        want.insert(want.end(), stats.begin(), stats.end());
        if (c.buffRow) want.push_back("BoyGirl_Front.png+buff");
        if (c.upperPet) want.push_back("Pet1.png");
        EXPECT_EQ(Rows(), want);
        // The rule is also asked directly, so a panel that builds its rows by some other condition
        // shows up as a mismatch between the two checks.
        EXPECT_EQ(UpgradePanel::BuffRowShown(c.floor, c.buff, c.mx), c.buffRow);
    }
}

TEST_F(UpgradePanelTest, UnlockRowsLockAndBadgeByFloorAndGems) {
    struct Case {
        int floor;
        int gems;
        const char* icon;
        const char* desc;  // shown description
        bool lock;
        bool badge;
    };
    // Each floor gate opens one floor above its number: 600 is locked, 601 is open. The badge
    // needs an open row and enough gems, so 599 gives none, 600 gives one, and 5000 gems on a
    // locked row give none.
    const Case cases[] = {
        {600, 5000, "double_icon.png", "condition_bf", true, false},
        {601, 599, "double_icon.png", "buff_speed_desc", false, false},
        {601, 600, "double_icon.png", "buff_speed_desc", false, true},
        {400, 5000, "mana_icon.png", "condition_bf", true, false},
        {401, 700, "mana_icon.png", "mana_item_desc", false, true},
        {200, 5000, "Store_MagicDia.png", "condition_bf", true, false},
        {201, 499, "Store_MagicDia.png", "magic_double_desc", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.icon << " floor " << c.floor << " gems " << c.gems);
        Restore();
        Stage().nNowB = c.floor;
        Money().nCash = c.gems;
        OpenPanel();
        engine::Node* row = Find(Panel(), [&](engine::Node* n) {
            return !n->getChildren().empty() && n->getChildren().front()->describeContent() == c.icon;
        });
        ASSERT_NE(row, nullptr);
        EXPECT_NE(FindContent(row, c.desc), nullptr);
        engine::Node* btn = FindButton(row, "block_ad_Bt.png");
        ASSERT_NE(btn, nullptr);
        // Lock and badge are looked for inside the button only, and comparing presence with the
        // flag tests absence as well.
        EXPECT_EQ(FindContent(btn, "Lock.png") != nullptr, c.lock);
        EXPECT_EQ(FindContent(btn, "Noti_icon.png") != nullptr, c.badge);
    }
}

TEST_F(UpgradePanelTest, FloorBuffRowAndItsPurchase) {
    Stage().nNowB = 101;
    Money().nCash = 100;  // the badge shows from 100 gems, below the price
    OpenPanel();
    // Ten floors counted from the current one: 101 to 110. The text's parent is the row, which
    // leads to its button.
    engine::Node* range = FindContent(Panel(), "Only B101F ~ B110F");
    ASSERT_NE(range, nullptr);
    engine::Node* row = range->getParent();
    EXPECT_NE(FindContent(FindButton(row, "block_ad_Bt.png"), "Noti_icon.png"), nullptr);
    // The gems change while the panel stays open, so the purchase has to go by the amount at the
    // tap, not the one the row was built with.
    Money().nCash = 150;
    Tap(FindButton(row, "block_ad_Bt.png"));
    EXPECT_TRUE(Stage().bBuffB);
    EXPECT_EQ(Stage().nBuffB, 101);
    EXPECT_TRUE(StoredBool("Stage", "bBuffB"));
    EXPECT_NE(FindContent(Panel(), "10/10"), nullptr);
    // Two floors on, without the guide mark: 8 floors left.
    Stage().nNowB = 103;
    // MX would hide the row even with the buff active. The count left is 10 - (103 - 101) = 8,
    // while the range text keeps to the floor of purchase, 101.
    HelperData().MX = false;
    layer->TouchCloseBtn(nullptr);
    StepFrames(2);
    lobby->PopupClose(nullptr);  // the purchase's notice is answered first
    Tap(layer->pWeaponBtn);
    EXPECT_NE(FindContent(Panel(), "Only B101F ~ B110F"), nullptr);
    EXPECT_NE(FindContent(Panel(), "8/10"), nullptr);
}

TEST_F(UpgradePanelTest, StatRowGaugeValueAndBuffBonus) {
    struct Case {
        int level;
        int data;
        bool buff;
        int filled;         // blocks of GetLevelBlock
        const char* bonus;  // null: none
    };
    // The gauge has six blocks and starts again after six levels: level 7 fills 7 - 6 = 1, while
    // levels 0 and 6 fill none. The bonus is a third of the value rounded down for 3, 30 and 34
    // (34 / 3 gives 11), but 37 also gives 11 and not 12, so a plain division would fail the
    // fourth case.
    const Case cases[] = {{0, 3, true, 0, "+1"},
                          {6, 30, true, 0, "+10"},
                          {7, 34, true, 1, "+11"},
                          {2, 37, true, 2, "+11"},
                          {5, 37, false, 5, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " data " << c.data);
        Restore();
        Stage().bBuffB = c.buff;
        HeroItem* hp = Heroes().GetHeroDataItem(HERO_DATA_M_HP);
        hp->Level = c.level;
        hp->Data = c.data;
        OpenPanel();
        engine::Node* row = FindContent(Panel(), "m_hp")->getParent();
        const std::string block = HeroManager::GetLevelBlock(c.level);
        const std::string back = HeroManager::GetLevelBackBlock(c.level);
        // A partly filled gauge is filled blocks plus empty ones, six together. With none filled,
        // all six must be the level's own back block, which is how level 6 is told from a gauge of
        // plain empties.
        if (c.filled > 0) {
            EXPECT_EQ(CountContent(row, block), c.filled);
            EXPECT_EQ(CountContent(row, "Energy_Empty.png"), 6 - c.filled);
        } else {
            EXPECT_EQ(CountContent(row, back), 6);
        }
        EXPECT_NE(FindContent(row, "Lv." + std::to_string(c.level)), nullptr);
        EXPECT_NE(FindContent(row, std::to_string(c.data)), nullptr);
        // Without a buff, no text in the row may begin with a plus sign; rfind from position 0
        // matches only at the start.
        if (c.bonus)
            EXPECT_NE(FindContent(row, c.bonus), nullptr);
        else
            EXPECT_EQ(Find(row, [](engine::Node* n) { return n->describeContent().rfind("+", 0) == 0; }),
                      nullptr);
    }
    // The mana row has no button.
    Restore();
    OpenPanel();
    EXPECT_EQ(FindButton(Panel(), "block_Bt.png", HERO_DATA_MP), nullptr);
    EXPECT_NE(FindContent(Panel(), "mp_done"), nullptr);
}

TEST_F(UpgradePanelTest, PremiumUnlockGates) {
    struct Case {
        PanelHandler handler;
        int floor;
        int gems;
        bool bought;
        int gemsAfter;
        bool notice;    // the condition notice
        bool needGems;  // the not-enough-gems popup
    };
    // The cases sit on both sides of the limits: floor 600 refuses and 601 sells, 699 gems fall
    // short and 700 leave 0. A closed floor is reported before gems matter, and the sword on floor
    // 1 gets as far as the gem test. A refusal leaves the gems untouched.
    const Case cases[] = {
        {&MainBtnLayer::UpgradeDoubleBtn, 600, 600, false, 600, true, false},
        {&MainBtnLayer::UpgradeDoubleBtn, 601, 600, true, 0, false, false},
        {&MainBtnLayer::UpgradeMPBtn, 401, 699, false, 699, false, true},
        {&MainBtnLayer::UpgradeMPBtn, 401, 700, true, 0, false, false},
        {&MainBtnLayer::UpgradeFireLoadBtn, 200, 5000, false, 5000, true, false},
        {&MainBtnLayer::UpgradeIceAngelBtn, 61, 400, true, 0, false, false},
        {&MainBtnLayer::UpgradeFireSwordBtn, 1, 299, false, 299, false, true},
    };
    // The host supplies the notice's format, so the number in the text can be checked: a refusal
    // at 600 must read "floor 600".
    host().setAnswer("getStringFromKey", std::string("floor %d"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor << " gems " << c.gems);
        Restore();
        Stage().nNowB = c.floor;
        Money().nCash = c.gems;
        OpenPanel();
        // Any notice already up is removed, so one found after the call was put there by the
        // handler.
        lobby->removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
        MainBtnLayer* target = layer;
        (target->*c.handler)(nullptr);
        EXPECT_EQ(Money().nCash, c.gemsAfter);
        EXPECT_EQ(lobby->getChildByTag(LOBBY_TAG_CHOICE_POPUP) != nullptr, c.needGems);
        if (c.notice) {
            const std::string want = "floor " + std::to_string(c.floor);  // the gate itself
            EXPECT_NE(FindContent(lobby->getChildByTag(LOBBY_TAG_NOTICE_POPUP), want), nullptr);
        }
        // The busy mark must be down after a refusal as well as a purchase, because the speed
        // toggles ignore taps while it is up.
        EXPECT_FALSE(layer->bBuyBusy);
        lobby->removeChildByTag(LOBBY_TAG_CHOICE_POPUP, true);
    }
}

TEST_F(UpgradePanelTest, PetRebuildsThePanelItsTagNames) {
    // Tag 2 rebuilds the mini-game panel, tag 1 the upgrade panel.
    Stage().nNowB = 150;
    Money().nCash = 3000;
    OpenPanel();
    // The sender is a bare node: only its tag tells BuyPet which panel to rebuild.
    engine::Node* sender = engine::Node::create();
    sender->setTag(2);
    MainBtnLayer* target = layer;
    target->BuyPet(sender);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->describeContent(), "MiniGame_Bg_Popup.png");
    EXPECT_TRUE(Energy().bHasP);
    // A popup open: ignored before any test.
    Restore();
    Money().nCash = 3000;
    OpenPanel();
    // Raised only after the panel is open, so it blocks the purchase and not the opening. The
    // silence checked below shows that the call ended before even a click sound.
    Helper().bPopupOpen = true;
    ClearSounds();
    layer->BuyPet(sender);
    EXPECT_FALSE(Energy().bHasP);
    EXPECT_TRUE(Sounds().empty());
    Helper().bPopupOpen = false;
}

TEST_F(UpgradePanelTest, DoubleSpeedBringsTheTogglesAndTheyOnlySwitch) {
    // The lowest floor and the exact price that let the purchase through.
    Stage().nNowB = 601;
    Money().nCash = 600;
    NewLayer();
    EXPECT_EQ(layer->pSpeedDoubleBtn, nullptr);
    Tap(layer->pWeaponBtn);
    layer->UpgradeDoubleBtn(nullptr);
    ASSERT_NE(layer->pSpeedDoubleBtn, nullptr);
    // The speed in force wears the plain image and the other one the "_t" image; the pair swaps
    // when the speed changes.
    EXPECT_EQ(layer->pSpeedDoubleBtn->describeContent(), "double_btn.png");
    EXPECT_EQ(layer->pSpeedNormalBtn->describeContent(), "ori_btn_t.png");
    EXPECT_NE(Find(layer->pSpeedDoubleBtn,
                   [](engine::Node* n) {
                       return std::string(n->kindName()).find("Particle") != std::string::npos;
                   }),
              nullptr);
    EXPECT_TRUE(StoredBool("Energy", "bIsDouble"));
    layer->TouchCloseBtn(nullptr);
    StepFrames(2);

    // The toggle of the speed in force only clicks (the toggles overlap the
    // weapon button's top edge, so they are tapped above it).
    ClearSounds();
    TapTop(layer->pSpeedDoubleBtn);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"btn1.wav"});
    // No panel means that the tap reached the toggle and not the weapon button under it.
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_TRUE(Energy().bIsDouble);
    TapTop(layer->pSpeedNormalBtn);
    EXPECT_FALSE(Energy().bIsDouble);
    EXPECT_EQ(layer->pSpeedNormalBtn->describeContent(), "ori_btn.png");
    EXPECT_EQ(layer->pSpeedDoubleBtn->describeContent(), "double_btn_t.png");
    // Not saved by the toggle.
    EXPECT_TRUE(StoredBool("Energy", "bIsDouble"));
    // Nothing at all during a purchase.
    layer->bBuyBusy = true;
    ClearSounds();
    TapTop(layer->pSpeedDoubleBtn);
    EXPECT_TRUE(Sounds().empty());
    // Still normal speed, as the earlier toggle left it.
    EXPECT_FALSE(Energy().bIsDouble);
}

TEST_F(UpgradePanelTest, SpeedToggleSetsTheNextBattlesPace) {
    // The stage clock counts 2 a second at double speed, 1 at normal speed.
    Stage().nNowB = 650;
    Energy().bHasDouble = true;
    HelperData().BATTLE_S_G = true;  // no first-battle story
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "double" : "normal");
        // Starts from the opposite speed, so the tap has to make a real switch in both passes.
        Energy().bIsDouble = !fast;
        NewLayer();
        // The toggles sit over the weapon button's top edge: tapped above it.
        TapTop(fast ? layer->pSpeedDoubleBtn : layer->pSpeedNormalBtn);
        EXPECT_EQ(Energy().bIsDouble, fast);
        Helper().nSceneId = SCENE_BATTLE;
        engine::Scene* scene = Game::CreateScene();
        Director()->replaceScene(scene);
        // The replaced scene takes over when frames run, so the battle is looked up only after
        // stepping.
        StepFrames();
        Game* game = nullptr;
        for (engine::Node* c : scene->getChildren())
            if (auto* g = dynamic_cast<Game*>(c)) game = g;
        ASSERT_NE(game, nullptr);
        game->SetScheduler();
        game->bPause = false;
        // Taken after the scheduler starts and the pause is lifted, so only ticks from the
        // measured span count.
        const int before = game->pLogic->nTick;
        // Slightly over a second, so a tick due at exactly 1.0 is not lost to rounding, yet too
        // short for a further one.
        StepSeconds(1.02f);
        EXPECT_EQ(game->pLogic->nTick - before, fast ? 2 : 1);
        // The battle is torn down and the lobby opened again, since the next pass begins with
        // NewLayer in a lobby.
        Director()->reset();
        OpenLobby();
    }
}
