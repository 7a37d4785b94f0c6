// The skill shop's rows and purchases, and the command pad's state machine
// on a battle's main button layer.

#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "battle/Game.h"
#include "battle/UndeadItem.h"
#include "progression/SkillShop.h"
#include "state/records/HeroSkillData.h"
#include "state/records/InvestData.h"
#include "state/rules/HeroSkillManager.h"
#include "state/rules/InvestManager.h"

using namespace MainBtnLayerTag;

namespace {

// The tests set fields through one call and read them through another, so they rely on getting the
// same manager each time.
HeroSkillManager& Skills() {
    return *HeroSkillManager::CreateInstance();
}
HeroSkillData& SkillData() {
    return *Skills().pHeroSkillData;
}

}  // namespace

class SkillShopTest : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        StartInLobby();
        NewLayer();
    }
    // Finds a row through its skill's book image, whose parent is the row; null when the panel
    // shows no such book. Look it up again after the panel is reopened, as the old node belongs to
    // the earlier panel.
    engine::Node* RowOf(int id) {
        engine::Node* book = FindContent(Panel(), HeroSkillManager::GetHeroSkillBookImg(id));
        return book ? book->getParent() : nullptr;
    }
};

TEST_F(SkillShopTest, RowsByStatus) {
    // Skill 0 is owned, which makes skill 1 the one on sale and leaves 2 to 10 covered. Set before
    // the panel opens, since its rows are built from these values.
    SkillData().nNowSkill = 0;
    Money().nCoin = 10;
    layer->TouchSkillBtn(nullptr);
    ASSERT_NE(Panel(), nullptr);
    // Skill 0: its command (up, down) and Do; blinking while coins are 10 or fewer.
    engine::Node* row0 = RowOf(0);
    ASSERT_NE(row0, nullptr);
    // Gathered in child order, so the comparison checks the sequence of the arrows and that Do
    // comes last.
    std::vector<std::string> arrows;
    for (engine::Node* c : row0->getChildren())
        if (c->describeContent().rfind("Cmd_", 0) == 0) arrows.push_back(c->describeContent());
    EXPECT_EQ(arrows, (std::vector<std::string>{"Cmd_Up.png", "Cmd_Down.png", "Cmd_Do.png"}));
    EXPECT_NE(row0->getChildByTag(kBadge), nullptr);
    // Skill 1: its buy button with the price; the rest covered.
    const double p1 = Skills().GetSkillPrice(1);
    // A buy button carries its price, cut to a whole number, as its tag, and is looked up by it.
    engine::MenuItem* buy = FindButton(RowOf(1), "buy_btn.png", static_cast<int>(p1));
    ASSERT_NE(buy, nullptr);
    EXPECT_NE(FindContent(buy, Commons::DoubleToString(p1) + "G"), nullptr);
    for (int id = 2; id <= 10; ++id)
        EXPECT_NE(FindContent(RowOf(id), "weapon_item_black.png"), nullptr) << id;
    // The delay row on top.
    EXPECT_NE(FindButton(Panel(), "buy_btn_s.png", 200), nullptr);
}

TEST_F(SkillShopTest, DelayPricesAndRow) {
    struct Case {
        int stored;
        int price;  // 0: no row
    };
    // Pairs of stored delay reduction and price of the next step. At 12 the row is gone; a
    // negative value is priced like 0.
    const Case cases[] = {{0, 200}, {4, 400}, {8, 800}, {2, 100}, {12, 0}, {-3, 200}};
    for (const Case& c : cases) {
        NewLayer();
        Energy().nMinusDelaySkill = c.stored;
        layer->TouchSkillBtn(nullptr);
        // Searched without a tag first, so that a button with a wrong price still counts as a row;
        // the price is checked separately below.
        EXPECT_EQ(FindButton(Panel(), "buy_btn_s.png") != nullptr, c.price != 0) << c.stored;
        if (c.price) {
            EXPECT_NE(FindButton(Panel(), "buy_btn_s.png", c.price), nullptr) << c.stored;
        }
        layer->TouchCloseBtn2(nullptr);
    }
    // A stored -3 reads as 0; a purchase makes it 4, saved with the keys.
    EXPECT_EQ(SkillShop::DelayPrice(-3), 200);
    NewLayer();
    Energy().nMinusDelaySkill = -3;
    // Exactly the price, so the purchase must leave 0 keys.
    Money().nKey = 200;
    layer->TouchSkillBtn(nullptr);
    host().clearCalls();
    Tap(FindButton(Panel(), "buy_btn_s.png", 200));
    // The step is added to the corrected value: -3 counts as 0, and 0 + 4 gives 4. Adding to the
    // raw value would give 1.
    EXPECT_EQ(Energy().nMinusDelaySkill, 4);
    EXPECT_EQ(Money().nKey, 0);
    EXPECT_EQ(Saves(), (std::vector<std::string>{"Energy", "Money"}));
    // The panel is redrawn after the purchase and now offers the step from 4, at 400.
    EXPECT_NE(FindButton(Panel(), "buy_btn_s.png", 400), nullptr);
}

// The badge and the purchase must agree at the edge: both accept coins equal to the price, and
// both refuse one coin less.
TEST_F(SkillShopTest, SkillPurchaseBadgeAndPriceAgree) {
    SkillData().nNowSkill = 0;
    const double p1 = Skills().GetSkillPrice(1);
    // Equal coins: the badge shows and the purchase goes through.
    Money().nCoin = p1;
    layer->TouchSkillBtn(nullptr);
    engine::Node* row1 = RowOf(1);
    EXPECT_NE(row1->getChildByTag(kBadge), nullptr);
    host().clearCalls();
    ClearSounds();
    Tap(FindButton(row1, "buy_btn.png"));
    EXPECT_EQ(SkillData().nNowSkill, 1);
    EXPECT_DOUBLE_EQ(Money().nCoin, 0);
    EXPECT_EQ(Saves(), (std::vector<std::string>{"HeroSkill", "Money"}));
    EXPECT_FALSE(host().callsTo("RecordScore").empty());
    // The story page it opened holds the layer busy until it closes.
    EXPECT_TRUE(layer->bBuyBusy);
    // One coin short: the notice, nothing else.
    layer->bBuyBusy = false;
    // Skill 1 is now owned, so skill 2 is the next for sale.
    Money().nCoin = Skills().GetSkillPrice(2) - 1;
    // Closed and reopened so that the rows and their badges are drawn for the new balance.
    layer->TouchCloseBtn2(nullptr);
    layer->TouchSkillBtn(nullptr);
    EXPECT_EQ(RowOf(2)->getChildByTag(kBadge), nullptr);
    // Removes any earlier notice, so the one found below comes from this tap.
    lobby->removeChildByTag(LOBBY_TAG_NOTICE_POPUP, true);
    Tap(FindButton(RowOf(2), "buy_btn.png"));
    EXPECT_EQ(SkillData().nNowSkill, 1);
    EXPECT_NE(lobby->getChildByTag(LOBBY_TAG_NOTICE_POPUP), nullptr);
}

TEST_F(SkillShopTest, WeaponLevelPurchase) {
    InvestData& invest = *InvestManager::CreateInstance()->pInvestData;
    invest.nNowInvest = 3;
    Money().nCoin = 500;
    engine::Node* sender = engine::Node::create();
    sender->setTag(500);
    host().clearCalls();
    layer->BuyInvest(sender);
    EXPECT_EQ(invest.nNowInvest, 4);
    EXPECT_TRUE(layer->bPromptInvest);
    EXPECT_TRUE(layer->bBuyBusy);
    EXPECT_DOUBLE_EQ(Money().nCoin, 0);
    // Busy: ignored without a sound.
    ClearSounds();
    // The first purchase left bBuyBusy raised, and this second call runs into it.
    layer->BuyInvest(sender);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(invest.nNowInvest, 4);
}

// Runs the command pad on a real battle scene. The tests drive the gauge and the casts by calling
// the layer's methods themselves, so little depends on elapsed time.
class CommandPadTest : public PanelFixture {
  protected:
    void SetUp() override {
        PanelFixture::SetUp();
        Director()->setContentScaleFactor(2);
        Helper().nSceneId = SCENE_BATTLE;
        engine::Scene* scene = Game::CreateScene();
        Director()->runWithScene(scene);
        for (engine::Node* c : scene->getChildren())
            if (auto* g = dynamic_cast<Game*>(c)) game = g;
        ASSERT_NE(game, nullptr);
        game->bBattleOver = true;  // the battle itself stands still
        layer = game->getChildByTag<MainBtnLayer>(kLayer);
        ASSERT_NE(layer, nullptr);
        Helper().nSceneId = SCENE_BATTLE;
        HeroSkillManager& s = Skills();
        // The skill manager outlives a single test, so the state another test may have left is
        // cleared by hand.
        s.nCommand = 0;
        s.bRecording = s.bCommandOpen = s.bFullSkill = s.bSkillRunning = false;
        s.nSkillGauge = 0;
        // -1 marks an empty slot. 0 would not do, because it is the id of the first skill.
        SkillData().nSkill1 = SkillData().nSkill2 = SkillData().nSkill3 = -1;
        // The gauge bar and the ball holder no flow makes.
        gauge = engine::Node::create();
        layer->addChild(gauge);
        layer->pSkillGauge = gauge;
        holder = engine::Node::create();
        holder->setContentSize({120, 60});
        layer->addChild(holder);
        layer->pSkillBallBtn = holder;
    }
    // Calls the gauge step directly, n times, instead of waiting for the scheduler.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) layer->CheckSkill(1);
    }
    // Finds the pad anew on each press, since Do may have closed it. A failed ASSERT leaves this
    // helper but not the test that called it.
    void Press(int tag) {
        engine::Node* pad = Panel();
        ASSERT_NE(pad, nullptr);
        engine::Node* menu = pad->getChildByTag(kMainMenu);
        ASSERT_NE(menu, nullptr);
        layer->TouchCmdBtn(menu->getChildByTag(tag));
    }
    // Tag 7 is the Do button. An empty list presses Do alone, which submits no command.
    void Enter(std::initializer_list<int> arrows) {
        for (int a : arrows) Press(a);
        Press(7);
    }
    // Counts the filled slots by adding three comparisons; skill 0 counts as a ball, hence >= 0.
    int Balls() {
        return (SkillData().nSkill1 >= 0) + (SkillData().nSkill2 >= 0) + (SkillData().nSkill3 >= 0);
    }
    void AddEnemies(int n) {
        for (int i = 0; i < n; ++i) {
            auto* u = new UndeadItem();
            u->bActive = false;
            game->arUndead->addObject(u);
            // Gives up the reference from new, so the array is left holding the unit.
            u->release();
        }
    }
    Game* game = nullptr;
    engine::Node* gauge = nullptr;
    engine::Node* holder = nullptr;
};

TEST_F(CommandPadTest, GaugeFillsThenOpensThePad) {
    // Timers not started: nothing.
    game->bTimerStarted = false;
    Tick();
    EXPECT_EQ(Skills().nSkillGauge, 0);
    game->bTimerStarted = true;
    // The gauge needs 24 ticks less this value, so 12 halves the wait to 12 ticks.
    Energy().nMinusDelaySkill = 12;
    Tick(11);
    EXPECT_EQ(Skills().nSkillGauge, 11);
    EXPECT_EQ(Panel(), nullptr);
    Tick();  // the twelfth tick fills it
    EXPECT_EQ(Skills().nSkillGauge, 12);
    EXPECT_EQ(Panel(), nullptr);
    Tick();  // full: the pad opens and the battle pauses
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->describeContent(), "Cmd_bg.png");
    EXPECT_TRUE(layer->bPanelOpen);
    EXPECT_TRUE(Skills().bRecording);
    EXPECT_TRUE(Skills().bCommandOpen);
    // While the pad is open the ticks are refused.
    Tick();
    EXPECT_EQ(Skills().nSkillGauge, 12);

    // A stored -4 counts as 0: 24 ticks.
    Energy().nMinusDelaySkill = -4;
    // Closing the pad and AfterSkill together must end the recording and empty the gauge, or the
    // 24 ticks below would not end at exactly 24.
    layer->TouchCloseBtn2(nullptr);
    layer->AfterSkill();
    Tick(24);
    EXPECT_EQ(Skills().nSkillGauge, 24);
    // The negative value is corrected in the record itself, not just in the calculation.
    EXPECT_EQ(Energy().nMinusDelaySkill, 0);
}

TEST_F(CommandPadTest, CommandsAreJudgedAndFillTheBalls) {
    game->bTimerStarted = true;
    // Skills 0 and 1 are owned, so the command of skill 1 can succeed.
    SkillData().nNowSkill = 1;
    struct Case {
        std::initializer_list<int> arrows;
        int balls;
        bool fail;
    };
    // Nothing entered: command 0 fails; skill 2's command needs skill 2.
    layer->ShowCommandWindow();
    Skills().InitCommand();
    ClearSounds();
    Enter({});
    EXPECT_EQ(Balls(), 0);
    EXPECT_EQ(Sounds().back(), "fail.mp3");
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_FALSE(layer->bPanelOpen);
    EXPECT_EQ(Skills().nSkillGauge, 0);

    // The command is one number whose digits are the arrow tags, so it is split and pressed digit
    // by digit.
    const int skill1 = Skills().GetSkillCommand(1);
    std::vector<int> digits = SkillShop::CommandDigits(skill1);
    // Rounds 1 to 3 fill one slot each. Round 4 finds them full, so the count stays at min(4, 3) =
    // 3.
    for (int round = 1; round <= 4; ++round) {
        layer->ShowCommandWindow();
        Skills().InitCommand();
        for (int d : digits) Press(d);
        Press(7);
        EXPECT_EQ(Balls(), std::min(round, 3)) << round;
    }
    // A fourth success overwrote slot 3; the balls stay full.
    EXPECT_TRUE(Skills().bFullSkill);
    EXPECT_EQ(SkillData().nSkill3, 1);
    // Exactly three slots on the holder after every refresh.
    int slots = 0;
    // Slots left over from an earlier refresh would be counted as well and push the total above 3.
    for (engine::Node* c : holder->getChildren()) slots += c->describeContent() == "Red_Bt_Empty.png";
    EXPECT_EQ(slots, 3);
}

// A busy layer ignores Do completely: the pad stays open and the recording goes on, so the command
// can still be submitted later.
TEST_F(CommandPadTest, DoWhileBusyLeavesThePad) {
    game->bTimerStarted = true;
    layer->ShowCommandWindow();
    Skills().InitCommand();
    layer->bBuyBusy = true;
    Press(7);
    EXPECT_NE(Panel(), nullptr);
    EXPECT_TRUE(layer->bPanelOpen);
    EXPECT_TRUE(Skills().bRecording);
}

TEST_F(CommandPadTest, CastTakesTheFirstBallAndRunsItsStepHalfASecondLater) {
    game->bTimerStarted = true;
    // No balls: the "judgment_no" notice only.
    layer->TryRunSkill(nullptr);
    EXPECT_FALSE(Skills().bSkillRunning);
    // Three different skills, so the shift after a cast can be seen. Skill 0 comes first, which
    // also shows that id 0 is not taken for an empty slot.
    SkillData().nSkill1 = 0;
    SkillData().nSkill2 = 9;
    SkillData().nSkill3 = 1;
    // Too few enemies.
    layer->TryRunSkill(nullptr);
    EXPECT_FALSE(Skills().bSkillRunning);
    AddEnemies(4);
    layer->TryRunSkill(nullptr);
    EXPECT_EQ(layer->nCastSkill, 0);
    // The first ball is used and the others move up: 0, 9, 1 becomes 9, 1, -1.
    EXPECT_EQ(SkillData().nSkill1, 9);
    EXPECT_EQ(SkillData().nSkill2, 1);
    EXPECT_EQ(SkillData().nSkill3, -1);
    EXPECT_TRUE(Skills().bSkillRunning);
    engine::Node* img = layer->getChildByTag(kCastImage);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->describeContent(), "Magic_Ball_1.png");
    EXPECT_TRUE(layer->isScheduled(&MainBtnLayer::RunSkillReal));
    // The two steps sit on either side of the half second: still scheduled after 0.45 s, run and
    // unscheduled by 0.55 s.
    StepSeconds(0.45f);
    EXPECT_TRUE(layer->isScheduled(&MainBtnLayer::RunSkillReal));
    StepSeconds(0.1f);
    EXPECT_FALSE(layer->isScheduled(&MainBtnLayer::RunSkillReal));
    // Running: a second cast and the gauge are refused.
    layer->TryRunSkill(nullptr);
    // The ball is still in its slot, so a refused cast costs nothing.
    EXPECT_EQ(SkillData().nSkill1, 9);
    // Skill 9 flies without its effect.
    layer->AfterSkill2();
    EXPECT_EQ(layer->getChildByTag(kCastImage), nullptr);
    layer->TryRunSkill(nullptr);
    EXPECT_EQ(layer->nCastSkill, 9);
    img = layer->getChildByTag(kCastImage);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getChildrenCount(), 0u);
}
