// The top bar: counter texts and sizes, the bars, coin achievements, the
// one-second control tick (its order, the offer wall over two ticks) and the
// mine-gold timer on the virtual clock.

#include <gtest/gtest.h>

#include <cmath>

#include "LobbyFixture.h"
#include "lobby/TopLayer.h"
#include "platform/core/Log.h"
#include "platform/scene/Layer.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Sprite.h"
#include "progression/MainBtnLayer.h"
#include "services/AdManager.h"
#include "services/SocialManager.h"
#include "state/Commons.h"

namespace lobbytest {
namespace {

// Runs the lobby's top bar on a virtual clock against a scripted host, and checks what it shows,
// what it asks the host and what it changes in the shared game records. Show() puts a new bar in a
// running scene and registers it with the helper; tests then call its update methods and control
// tick directly or let Seconds() fire its timers. The test writes Money(), Energy(), HelperData()
// and Stage() and the bar reads them, so whatever counts at build time must be set before Show().
// Where host calls are checked, clearCalls() comes just before the step, so that CallsTo() reports
// that step alone.
class TopLayerTest : public LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        InitManagers();
    }
    // A scene whose layer holds a new top bar, running.
    TopLayer* Show() {
        engine::Scene* scene = engine::Scene::create();
        TopLayer* top = TopLayer::create();
        EXPECT_NE(top, nullptr);
        scene->addChild(top, 3);
        Helper()->pTopLayer = top;
        Helper()->nSceneId = SCENE_LOBBY;
        // The helper already points at the bar by now, so code that reaches it through the helper
        // while the scene starts finds this one. The zero step that follows runs the director
        // without adding time, so no timer is part-way when a test begins to count seconds.
        engine::Director::getInstance()->runWithScene(scene);
        StepOnce(0);
        return top;
    }
    static std::string Font() { return Commons::GetStringFromKey("font_name2", "Thonburi"); }
};

TEST_F(TopLayerTest, CounterTextAndCoinFontSize) {
    struct Case {
        double coins;
        const char* text;
        float size;
    };
    // Each size limit is tried from both sides: nextafter towards 0 gives the largest double below
    // it. Near 99999998430674944 doubles lie 16 apart, so ...928 must still give 10 while ...944
    // gives 9. The long limits are not round numbers; writing 1e17 instead would move the case off
    // the edge.
    const Case cases[] = {
        {0, "0", 15},
        {999, "999", 15},
        {1000, "1,000", 15},
        {1234567, "1,234,567", 15},
        {999999999999.0, "999,999,999,999", 15},
        {1e12, "1,000,000,000,000", 12},
        {1e15, "1,000,000,000,000,000", 10},
        {std::nextafter(99999998430674944.0, 0), "", 10},
        {99999998430674944.0, "", 9},
        {std::nextafter(9999999980506447872.0, 0), "", 9},
        {9999999980506447872.0, "", 7},
        {std::nextafter(1000000020040877342720.0, 0), "", 7},
        {1000000020040877342720.0, "", 6},
        {1e30, "", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        // An empty text marks a row that checks the size alone.
        if (*c.text) {
            EXPECT_EQ(TopLayer::CoinText(c.coins), c.text);
        }
        EXPECT_EQ(TopLayer::CoinFontSize(c.coins), c.size);
    }
    // Coins are fractional, and the text rounds to the nearest whole coin instead of cutting off:
    // 1234.6 reads 1,235. For cash, the minus sign must not count as a digit when the commas are
    // placed.
    EXPECT_EQ(TopLayer::CoinText(1234.6), "1,235");
    EXPECT_EQ(TopLayer::CashText(1234567), "1,234,567");
    EXPECT_EQ(TopLayer::CashText(12), "12");
    EXPECT_EQ(TopLayer::CashText(-1234), "-1,234");
}

TEST_F(TopLayerTest, BarsShowTheCountersRightAligned) {
    Money().nCoin = 1234567;
    Money().nCash = 25000;
    TopLayer* top = Show();
    auto* coinBar = top->getChildByTag<engine::Sprite>(TOP_TAG_COIN_BAR);
    auto* cashBar = top->getChildByTag<engine::Sprite>(TOP_TAG_CASH_BAR);
    ASSERT_TRUE(coinBar && cashBar);
    EXPECT_EQ(top->getChildByTag(TOP_TAG_ENERGY_BAR), nullptr) << "the energy bar waits for a chest point";
    EXPECT_EQ(coinBar->getPosition(), engine::Vec2(6, 0));
    EXPECT_EQ(cashBar->getPosition(), engine::Vec2(195, 0));
    ASSERT_TRUE(top->pCoinLabel && top->pCashLabel);
    EXPECT_EQ(top->pCoinLabel->getParent(), coinBar);
    EXPECT_EQ(top->pCoinLabel->getString(), "1,234,567");
    EXPECT_EQ(top->pCashLabel->getString(), "25,000");
    // A label's x depends on its own width: the bar's width less the text's, less a margin of 6.
    // With a bar of 180 and a text of 60 that is 114, and a longer text starts further left. This
    // is why an update has to place the label again as well as change its string.
    for (auto [label, bar] : {std::pair{top->pCoinLabel, coinBar}, std::pair{top->pCashLabel, cashBar}}) {
        const engine::Size b = bar->getContentSize(), l = label->getContentSize();
        EXPECT_FLOAT_EQ(label->getPosition().x, b.width - l.width - 6);
        EXPECT_FLOAT_EQ(label->getPosition().y, b.height / 2 - l.height / 2);
    }
    EXPECT_FLOAT_EQ(top->pCoinLabel->getFontSize(), Commons::LabelFontSize(Font(), 15));

    // The size chosen at build time stays; the text and place follow the coins.
    Money().nCoin = 2e12;
    top->UpdateCoin();
    EXPECT_EQ(top->pCoinLabel->getString(), "2,000,000,000,000");
    EXPECT_FLOAT_EQ(top->pCoinLabel->getFontSize(), Commons::LabelFontSize(Font(), 15));
    EXPECT_FLOAT_EQ(top->pCoinLabel->getPosition().x,
                    coinBar->getContentSize().width - top->pCoinLabel->getContentSize().width - 6);
    // A bar built with that many coins takes the smaller size.
    top->CreateCoinDeck();
    // 2e12 coins lie past the 1e12 limit, so the rebuilt label takes size 12, where the label
    // built for 1,234,567 coins kept 15 through its update.
    EXPECT_FLOAT_EQ(top->pCoinLabel->getFontSize(), Commons::LabelFontSize(Font(), 12));

    Money().nCash = 7;
    host().clearCalls();
    top->UpdateCash();
    EXPECT_EQ(top->pCashLabel->getString(), "7");
    // UpdateCash also reports the new balance to the host. The log was cleared after the bar was
    // built, so this one call comes from the update.
    EXPECT_EQ(CallsTo({"RecordScore"}), (std::vector<std::string>{"RecordScore 7 C"}));
}

TEST_F(TopLayerTest, BuildsAndTicksWithoutAHost) {
    Money().nCoin = 1500;
    // The host goes before the bar is built, so creation, the energy bar and three seconds of
    // ticks all have to cope without one. It is installed again at the end for whatever the
    // fixture does after the test.
    host().uninstall();
    TopLayer* top = Show();
    ASSERT_TRUE(top->pCoinLabel && top->pCashLabel);
    EXPECT_EQ(top->pCoinLabel->getString(), "1,500");
    top->UpdateEnergy();
    Seconds(3);
    EXPECT_TRUE(Boxes().empty());
    host().install();
}

TEST_F(TopLayerTest, EnergyBarStarsSitEdgeToEdge) {
    Energy().nEnergyMAX = 3;
    Energy().nNowEnergy = 1;
    TopLayer* top = Show();
    top->UpdateEnergy();
    auto* bar = top->getChildByTag<engine::Sprite>(TOP_TAG_ENERGY_BAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPosition(), engine::Vec2(400, 0));
    std::vector<std::string> stars;
    float x = 8;
    for (engine::Node* child : bar->getChildren()) {
        // The time label is a child of the same bar, so it is left out of the row of stars.
        if (child == top->pEnergyTimeLabel) continue;
        stars.push_back(child->describeContent());
        EXPECT_FLOAT_EQ(child->getPosition().x, x);
        // The next star starts where this one ends, with the fraction dropped at each step: from
        // 8, a width of 20.5 gives 28, then 48. Truncating once at the end of the row would give
        // 49 there.
        x = std::trunc(x + child->getContentSize().width);
    }
    EXPECT_EQ(stars, (std::vector<std::string>{"L_Star.png", "L_Star_used.png", "L_Star_used.png"}));
    ASSERT_NE(top->pEnergyTimeLabel, nullptr);
    EXPECT_EQ(top->pEnergyTimeLabel->getPosition(), engine::Vec2(x + 3, 3));
    EXPECT_EQ(top->pEnergyTimeLabel->getString(), EnergyManager::pEnergyManagerInstance_->GetRemainTime());

    // Rebuilt, not stacked.
    top->UpdateEnergy();
    int bars = 0;
    // getChildByTag returns a single node and would hide a second bar, so the children are counted
    // by tag.
    for (engine::Node* child : top->getChildren()) bars += child->getTag() == TOP_TAG_ENERGY_BAR;
    EXPECT_EQ(bars, 1);
}

TEST_F(TopLayerTest, CoinAchievementsOnePerCall) {
    TopLayer* top = Show();
    HelperData().nScoreG = 1000;
    HelperData().ScoreCnt = 1;
    // 25000 coins pass two targets, 1000 and 10000, but one call clears one achievement and
    // multiplies the target by ten. The first call reports 1, the second reports 2, and the third
    // finds the target at 100000 and reports nothing.
    Money().nCoin = 25000;
    host().clearCalls();
    top->UpdateCoin();
    EXPECT_EQ(HelperData().nScoreG, 10000);
    EXPECT_EQ(HelperData().ScoreCnt, 2);
    top->UpdateCoin();
    EXPECT_EQ(HelperData().nScoreG, 100000);
    EXPECT_EQ(HelperData().ScoreCnt, 3);
    top->UpdateCoin();
    EXPECT_EQ(CallsTo({"AchievementsClear"}),
              (std::vector<std::string>{"AchievementsClear 1", "AchievementsClear 2"}));

    // The chain ends at 10^13.
    HelperData().nScoreG = 1e13;
    Money().nCoin = 1e20;
    host().clearCalls();
    top->UpdateCoin();
    EXPECT_TRUE(CallsTo({"AchievementsClear"}).empty());
}

TEST_F(TopLayerTest, ControlTickRunsItsStepsInOrder) {
    TopLayer* top = Show();
    engine::RefPtr<MainBtnLayer> buttons = MainBtnLayer::create();
    Helper()->pMainBtnLayer = buttons.get();
    HelperData().bRewardStart = true;
    VideoRewardItem* step = Helper()->GetNowRewardVideoItem(HelperData().nNowVRID);
    ASSERT_NE(step, nullptr);
    // The starting values make each step of the tick visible: the countdown goes from 5 to 6, and
    // the chest clock from 0 to 1. With a delay of 2 the first tick earns no chest point and the
    // second earns one, which is when the energy bar first appears.
    step->nPastTime = 5;
    Energy().nEnergyMAX = 3;
    Energy().nNowEnergy = 0;
    Energy().nDelayTime = 2;
    Energy().nNowTimeSec = 0;
    // The two flags put a cloud load and a reward video in progress, so that the tick has
    // something to poll the host for. The calls are then compared as one list, which checks their
    // order as well as their number.
    SocialManager::CreateInstance()->bCloudLoadPending = true;
    AdManager::CreateInstance()->bVideoRunning = true;
    host().setAnswer("CheckLoadDataForCloud", "0");
    host().setAnswer("GetVideoRewardCallBackStatus", "0");
    host().setAnswer("FinishRewardVideo", "0");
    host().setAnswer("GetQuestResult", "nothing_data");
    host().clearCalls();

    top->controll_time(1);
    EXPECT_EQ(step->nPastTime, 6) << "the reward countdown";
    EXPECT_EQ(Energy().nNowTimeSec, 1) << "the chest clock";
    EXPECT_EQ(CallsTo({"CheckLoadDataForCloud", "GetVideoRewardCallBackStatus", "FinishRewardVideo",
                       "GetQuestResult"}),
              (std::vector<std::string>{"CheckLoadDataForCloud", "GetVideoRewardCallBackStatus",
                                        "FinishRewardVideo", "GetQuestResult"}));
    EXPECT_EQ(top->getChildByTag(TOP_TAG_ENERGY_BAR), nullptr);
    top->controll_time(1);
    EXPECT_EQ(Energy().nNowEnergy, 1);
    EXPECT_NE(top->getChildByTag(TOP_TAG_ENERGY_BAR), nullptr) << "a chest point rebuilds the energy bar";

    // Scheduled once a second; nothing while the director is paused.
    host().clearCalls();
    Seconds(3);
    EXPECT_EQ(CallsTo({"GetQuestResult"}).size(), 3u);
    engine::Director::getInstance()->pause();
    Seconds(3);
    // The log is not cleared after the first three seconds, so a total still at 3 means that the
    // paused seconds added no tick.
    EXPECT_EQ(CallsTo({"GetQuestResult"}).size(), 3u);
    engine::Director::getInstance()->resume();
    // The button layer belongs to this test's RefPtr and not to the scene, so the helper must stop
    // pointing at it before the test ends.
    Helper()->pMainBtnLayer = nullptr;
}

TEST_F(TopLayerTest, OfferWallPaysOnTheNextTickAndOnce) {
    TopLayer* top = Show();
    Money().nCash = 10;
    host().setAnswer("getStringFromKey", "You got %d gems! %s");
    host().setAnswer("GetQuestResult", "15");
    host().clearCalls();
    top->controll_time(1);
    EXPECT_EQ(Money().nCash, 10) << "fetched on one tick";
    EXPECT_TRUE(SocialManager::CreateInstance()->bQuestResultPending);
    EXPECT_TRUE(Boxes().empty());

    // The scripted answer stays until it is changed. Left at 15, the later ticks of this test
    // would fetch the same result again and pay it twice.
    host().setAnswer("GetQuestResult", "nothing_data");
    top->controll_time(1);
    EXPECT_EQ(Money().nCash, 25) << "granted on the next";
    EXPECT_EQ(top->pCashLabel->getString(), "25");
    ASSERT_EQ(Boxes().size(), 1u);
    // One scripted string answers every key, so title and text start from the same format. In the
    // text %d becomes 15, while %s, which has no argument, stays as plain characters.
    EXPECT_EQ(Boxes()[0].text, "You got 15 gems! %s") << "the host's format, safely filled";
    EXPECT_EQ(Boxes()[0].title, "You got %d gems! %s");
    EXPECT_FALSE(SocialManager::CreateInstance()->bQuestResultPending);
    EXPECT_EQ(SocialManager::CreateInstance()->strQuestResult, "nothing_data");

    // The gems are stored before the host hears they were taken: a crash
    // between the two keeps them.
    const std::vector<std::string> order = CallsTo({"Encode_data", "DoneQuestResult"});
    ASSERT_EQ(order.size(), 2u);
    // Encode_data is logged with its arguments, so only the start of the entry is compared.
    EXPECT_EQ(order[0].rfind("Encode_data", 0), 0u);
    EXPECT_EQ(order[1], "DoneQuestResult");
    engine::ObjectDict* stored = StoredDict("Money");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Commons::GetIntFromDictionary("nCash", stored), 25);

    // Paid once: later ticks find nothing new.
    top->controll_time(1);
    top->controll_time(1);
    EXPECT_EQ(Money().nCash, 25);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(TopLayerTest, OfferWallWithoutGemsOrWithoutHost) {
    struct Case {
        const char* answer;  // nullptr: the host method is missing
        bool doneCalled;
    };
    // Zero, words, a negative number and an empty answer all count as a result: the first tick
    // marks it pending, the second pays nothing but still tells the host it is done. With the
    // methods missing, the result is marked and dropped in the same way, without a call. The bar
    // is shared by all rows, so each must end with nothing pending for the next to begin with a
    // fetch.
    const Case cases[] = {{"0", true}, {"abc", true}, {"-5", true}, {"", true}, {nullptr, false}};
    TopLayer* top = Show();
    Money().nCash = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(no host method)");
        if (c.answer) {
            host().setAnswer("GetQuestResult", c.answer);
            host().setAnswer("DoneQuestResult", "");
        } else {
            host().removeAnswer("GetQuestResult");
            host().removeAnswer("DoneQuestResult");
        }
        host().clearCalls();
        top->controll_time(1);
        EXPECT_TRUE(SocialManager::CreateInstance()->bQuestResultPending)
            << "anything but nothing_data is a result";
        top->controll_time(1);
        EXPECT_FALSE(SocialManager::CreateInstance()->bQuestResultPending);
        EXPECT_EQ(CallsTo({"DoneQuestResult"}).size(), c.doneCalled ? 1u : 0u);
        EXPECT_EQ(Money().nCash, 10);
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(TopLayerTest, MineGoldTicksOnItsOwnInterval) {
    struct Case {
        int dayCount;
        bool golden;
        int ticksIn6s;
    };
    // A tick earns 50 here, so the total reveals the interval: 3 ticks in 6 s mean 2 s, 6 mean 1 s
    // and 12 mean half a second. Day 2 halves the interval and golden halves it again. The maximum
    // of 1e9 is far out of reach, so it cannot cut a total short.
    const Case cases[] = {{0, false, 3}, {1, false, 3}, {2, false, 6}, {1, true, 6}, {2, true, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "day " << c.dayCount << (c.golden ? " golden" : ""));
        HelperData().nDayCount = c.dayCount;
        Energy().bDDworf = c.golden;
        HelperData().nDfG = 5;
        HelperData().nMaxMineG = 1e9;
        HelperData().nMineG = 0;
        Stage().nNowB = 11;
        Show();
        Seconds(6);
        EXPECT_DOUBLE_EQ(HelperData().nMineG, 50.0 * c.ticksIn6s);
        // Drops this row's scene with its timers; otherwise the old bar would go on mining into
        // the next row's total.
        engine::Director::getInstance()->reset();
    }
}

TEST_F(TopLayerTest, MineGoldLimitsAndReArming) {
    HelperData().nDayCount = 2;
    Energy().bDDworf = false;
    HelperData().nDfG = 5;
    TopLayer* top = Show();

    Stage().nNowB = 1;
    HelperData().nMineG = 0;
    top->AutoMineGold(0);
    EXPECT_EQ(HelperData().nMineG, 0) << "floor 1 earns nothing";

    Stage().nNowB = 11;
    HelperData().nMaxMineG = 120;
    // Direct calls let no time pass, so only these three ticks count: 50, 100, then 120 instead of
    // 150.
    for (int i = 0; i < 3; ++i) top->AutoMineGold(0);
    EXPECT_EQ(HelperData().nMineG, 120) << "50 a tick until the capacity, which holds";

    HelperData().nMineG = -500;
    top->AutoMineGold(0);
    EXPECT_EQ(HelperData().nMineG, 0) << "a damaged negative total is not turned into a full mine";

    // The interval is fixed when armed; ReSetAutoMine takes the new one.
    HelperData().nMineG = 0;
    HelperData().nMaxMineG = 1e9;
    Energy().bDDworf = true;
    // Golden was switched on after the timer was armed at 1 s, so these two seconds still give two
    // ticks, 100. ReSetAutoMine arms it at half a second, and the next two give four ticks, 200
    // more. A total of 400 would mean that the old timer was still running beside the new one.
    Seconds(2);
    EXPECT_EQ(HelperData().nMineG, 100);
    top->ReSetAutoMine();
    Seconds(2);
    EXPECT_EQ(HelperData().nMineG, 300);
}

TEST_F(TopLayerTest, MineBurstAndCleanUp) {
    TopLayer* top = Show();
    top->Get_Gold_From_Mine();
    ASSERT_EQ(top->pCoinLabel->getChildren().size(), 1u);
    Seconds(2);
    EXPECT_TRUE(top->pCoinLabel->getChildren().empty()) << "the burst removes itself";

    // Holds the layer past the change of scene, so that its children and label pointer can still
    // be read once the scene has let it go.
    engine::RefPtr<TopLayer> keep(top);
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    StepOnce(0);
    EXPECT_TRUE(keep->getChildren().empty());
    EXPECT_EQ(keep->pCoinLabel, nullptr);
    host().clearCalls();
    Seconds(2);
    EXPECT_TRUE(CallsTo({"GetQuestResult"}).empty()) << "the timers stop with the layer";
}

}  // namespace
}  // namespace lobbytest
