// The shop panel's rows, the seven-day gift, the store nudge and the
// rewarded-video ladder with the desktop-like host answers.

#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "services/AdManager.h"
#include "state/records/SocialData.h"
#include "state/rules/MoneyManager.h"

class ShopPanelTest : public EconomyFixture {
  protected:
    // The base SetUp must come first, because layer_ is handed to the helper record right after
    // it. The two answers are defaults: English, and the asked package not installed.
    void SetUp() override {
        EconomyFixture::SetUp();
        records::Helper()->pMainBtnLayer = layer_;
        host().setAnswer("GetPreferredLanguage", "en");
        host().setAnswer("isPackageExisted", "0");
    }
    void Open() { layer_->TouchTreasureBtn(nullptr); }
    // Drops the panel node and clears bPanelOpen by hand, without going through the game's own
    // closing path. Both are needed, since a set bPanelOpen keeps a further panel from opening.
    // Other marks such as bBuyBusy stay as they were.
    void Reopen() {
        layer_->removeChildByTag(MainBtnLayerTag::kPanel, true);
        layer_->bPanelOpen = false;
        Open();
    }
    // One poll of the video outcome, as the top bar's tick runs it.
    void Poll(const char* earned, const char* finished) {
        // Both answers have to be in place before CheckVideoReward asks for them. They are
        // separate facts: a video can be earned but not yet finished, or finished without being
        // earned.
        host().setAnswer("GetVideoRewardCallBackStatus", earned);
        host().setAnswer("FinishRewardVideo", finished);
        AdManager::CreateInstance()->CheckVideoReward();
    }
    VideoRewardItem* StepOf(int id) { return records::Helper()->GetNowRewardVideoItem(id); }
};

TEST_F(ShopPanelTest, RowsShowByTheirFlagsAndHostAnswers) {
    struct Case {
        bool b7E, hasPet;
        const char* lang;
        const char* installed;
        bool day7, pet, titleB, titleA;
    };
    // b7E and bHasP hide the gift and pet rows. The last two columns hang on the language and the
    // installed answer: "ko" and "ko-KR" add titleA while "ko_KR" does not, and an installed
    // package removes both titles.
    const Case cases[] = {
        {false, false, "en", "0", true, true, true, false},
        {true, true, "en", "0", false, false, true, false},
        {false, false, "ko", "0", true, true, true, true},
        {false, false, "ko-KR", "0", true, true, true, true},
        {false, false, "ko_KR", "0", true, true, true, false},
        {false, false, "ko", "1", true, true, false, false},
    };
    for (const auto& c : cases) {
        Helper().b7E = c.b7E;
        Energy().bHasP = c.hasPet;
        host().setAnswer("GetPreferredLanguage", c.lang);
        host().setAnswer("isPackageExisted", c.installed);
        // The flags and answers are set before this call because the rows are chosen while the
        // panel is being built.
        Reopen();
        ASSERT_NE(Panel(), nullptr);
        EXPECT_EQ(!SpritesNamed("event_icon.png").empty(), c.day7) << c.lang;
        EXPECT_EQ(!SpritesNamed("Pet1.png").empty(), c.pet) << c.lang;
        EXPECT_EQ(!SpritesNamed("glov2.png").empty(), c.titleB) << c.lang << c.installed;
        EXPECT_EQ(!SpritesNamed("ic_launcher.png").empty(), c.titleA) << c.lang << c.installed;
        EXPECT_FALSE(SpritesNamed("Video_icon.png").empty());
        EXPECT_TRUE(layer_->bShopOpen);
    }
}

TEST_F(ShopPanelTest, SevenDayCountdownThenTheGift) {
    // The label shows the days left to seven, 7 - 6 = 1, hence D-1. At 7 the countdown is gone and
    // the gift can be taken.
    Helper().nDayCount = 6;
    Open();
    EXPECT_TRUE(HasText("D-1"));
    Helper().nDayCount = 7;
    Money().nCash = 5;
    Reopen();
    EXPECT_FALSE(HasText("D-1"));
    layer_->GetEventDay7(nullptr);
    // The gift is 300, so 5 becomes 305. The next two checks read the store, so the gift and its
    // b7E mark must be saved by the tap itself and not at some later save.
    EXPECT_EQ(Money().nCash, 305);
    EXPECT_EQ(StoredNumber("Money", "nCash"), 305);
    EXPECT_TRUE(StoredBool("GameHelper", "b7E"));
    EXPECT_TRUE(SpritesNamed("event_icon.png").empty());  // rebuilt without the row
    EXPECT_FALSE(layer_->bBuyBusy);

    // Busy or under a popup: nothing more is paid.
    layer_->bBuyBusy = true;
    layer_->GetEventDay7(nullptr);
    layer_->bBuyBusy = false;
    records::Helper()->bPopupOpen = true;
    layer_->GetEventDay7(nullptr);
    EXPECT_EQ(Money().nCash, 305);
}

TEST_F(ShopPanelTest, NudgeClosesThePanelAndOpensTheShop) {
    Stage().nNowB = 5;
    layer_->TouchInvestBtn(nullptr);
    ASSERT_TRUE(layer_->bMinePanelOpen);
    layer_->bBuyBusy = true;
    layer_->TouchNudgeStore(nullptr);  // busy: nothing at all
    EXPECT_TRUE(layer_->bMinePanelOpen);
    layer_->bBuyBusy = false;
    layer_->TouchNudgeStore(nullptr);
    EXPECT_FALSE(layer_->bMinePanelOpen);
    EXPECT_TRUE(layer_->bShopOpen);
    // bPanelOpen is shared by the mine panel and the shop, so it has to read true again after the
    // swap, while bMinePanelOpen and bShopOpen tell which of them is up.
    EXPECT_TRUE(layer_->bPanelOpen);
    EXPECT_FALSE(SpritesNamed("Video_icon.png").empty());
}

TEST_F(ShopPanelTest, VideoLadderGrantsStepsAndCoolsDown) {
    host().setAnswer("isViedeoAd", "1");
    // The host gives no answer to the show call itself; the outcome arrives later through Poll.
    // The call is still recorded, which callsTo relies on below.
    host().setAnswer("ShowVideoReward", std::nullopt);
    Money().nCash = 0;
    Open();
    ASSERT_EQ(Helper().nNowVRID, 1);
    layer_->ShowRewardVideo(nullptr);
    EXPECT_TRUE(AdManager::CreateInstance()->bVideoRunning);
    EXPECT_TRUE(layer_->bBuyBusy);
    ASSERT_EQ(host().callsTo("ShowVideoReward").size(), 1u);

    Poll("0", "0");  // still playing
    EXPECT_EQ(Money().nCash, 0);
    Poll("1", "1");  // earned and closed
    // Step 1 pays 2 and the ladder moves on to step 2. This takes both answers at "1"; the poll
    // before it, with both at "0", changed nothing.
    EXPECT_EQ(Money().nCash, 2);
    EXPECT_EQ(Helper().nNowVRID, 2);
    EXPECT_EQ(StoredNumber("Money", "nCash"), 2);  // the grant is saved at once
    EXPECT_EQ(StoredNumber("GameHelper", "nNowVRID"), 2);
    EXPECT_FALSE(layer_->bBuyBusy);
    // The grant rebuilds the shop. Running a few frames gives leftovers of the old panel a chance
    // to act, and they must not clear the new panel's marks or its label pointer.
    StepFrames(3);  // the reopened shop keeps its marks and its countdown label
    EXPECT_TRUE(layer_->bShopOpen);
    EXPECT_TRUE(layer_->bPanelOpen);
    ASSERT_TRUE(layer_->bRewardLabelOn);
    ASSERT_NE(layer_->pRewardTimeLabel, nullptr);

    // Step 2 cools for 20 s; a tap meanwhile starts nothing.
    layer_->ShowRewardVideo(nullptr);
    // Still the single call from the first tap, so the second one never reached the host.
    EXPECT_EQ(host().callsTo("ShowVideoReward").size(), 1u);
    // Each direct call counts one second without real time passing. After 19 of the 20 s the label
    // reads 00:01; the 20th call turns it to OK and clears bRewardStart.
    for (int i = 0; i < 19; ++i) layer_->UpdateTimerForReward();
    EXPECT_EQ(layer_->pRewardTimeLabel->getString(), "00:01");
    layer_->UpdateTimerForReward();
    EXPECT_EQ(layer_->pRewardTimeLabel->getString(), "OK");
    EXPECT_FALSE(Helper().bRewardStart);
}

TEST_F(ShopPanelTest, VideoClosedEarlyKeepsTheStepAndTheShop) {
    host().setAnswer("isViedeoAd", "1");
    host().setAnswer("ShowVideoReward", std::nullopt);
    Open();
    layer_->ShowRewardVideo(nullptr);
    // Finished but not earned: the run ends and the busy mark is lifted, yet the ladder stays on
    // step 1.
    Poll("0", "1");
    EXPECT_EQ(Helper().nNowVRID, 1);
    EXPECT_FALSE(layer_->bBuyBusy);
    EXPECT_TRUE(layer_->bPanelOpen);  // the shop is still open: no second panel over it
    EXPECT_FALSE(records::Helper()->bPopupOpen);
    // With the shop still up, the mine's button is refused because bPanelOpen is set.
    layer_->TouchInvestBtn(nullptr);
    EXPECT_FALSE(layer_->bMinePanelOpen);
}

TEST_F(ShopPanelTest, VideoTheHostNeverClosesEndsAfterTheTimeOut) {
    host().setAnswer("isViedeoAd", "1");
    host().setAnswer("ShowVideoReward", std::nullopt);
    Open();
    layer_->ShowRewardVideo(nullptr);
    // The video counts as earned throughout but never as finished. The wait survives 119 polls and
    // is given up on the 120th, and an earned answer alone does not move the ladder.
    for (int i = 0; i < 119; ++i) Poll("1", "0");
    EXPECT_TRUE(layer_->bBuyBusy);
    Poll("1", "0");
    EXPECT_FALSE(AdManager::CreateInstance()->bVideoRunning);
    EXPECT_FALSE(layer_->bBuyBusy);
    EXPECT_EQ(Helper().nNowVRID, 1);  // not earned
}

TEST_F(ShopPanelTest, NoVideoOrBusyStartsNothing) {
    host().setAnswer("isViedeoAd", "0");
    host().setAnswer("ShowVideoReward", std::nullopt);
    Open();
    layer_->ShowRewardVideo(nullptr);
    EXPECT_FALSE(AdManager::CreateInstance()->bVideoRunning);
    // A video is available now, so the busy mark is what has to stop this second tap.
    host().setAnswer("isViedeoAd", "1");
    layer_->bBuyBusy = true;
    layer_->ShowRewardVideo(nullptr);
    EXPECT_FALSE(AdManager::CreateInstance()->bVideoRunning);
    // Covers both attempts: neither got as far as asking the host to show a video.
    EXPECT_TRUE(host().callsTo("ShowVideoReward").empty());
}

TEST_F(ShopPanelTest, LastStepWrapsToTheFirst) {
    host().setAnswer("isViedeoAd", "1");
    host().setAnswer("ShowVideoReward", std::nullopt);
    Helper().nNowVRID = 8;
    // A step that is still cooling refuses the tap, so step 8 is given 600 s of past time to make
    // it ready.
    StepOf(8)->nPastTime = 600;
    Money().nCash = 0;
    Open();
    layer_->ShowRewardVideo(nullptr);
    Poll("1", "1");
    // Step 8 pays 10, and the ladder goes back to 1 rather than on to 9, with the past time of
    // step 1 at 0.
    EXPECT_EQ(Money().nCash, 10);
    EXPECT_EQ(Helper().nNowVRID, 1);
    EXPECT_EQ(StepOf(1)->nPastTime, 0);
}

TEST_F(ShopPanelTest, BoostVideoGrantsNoLadderGems) {
    host().setAnswer("ShowVideoReward", std::nullopt);
    // Must be set before the video starts. The same earned and finished answers that pay a ladder
    // step elsewhere then leave nNowVRID at 1. It is cleared at the end so that the mark does not
    // linger on the shared record.
    records::Helper()->bVideoBoost = true;
    AdManager::CreateInstance()->ShowVideoReward();
    Poll("1", "1");
    EXPECT_EQ(Helper().nNowVRID, 1);
    records::Helper()->bVideoBoost = false;
}
