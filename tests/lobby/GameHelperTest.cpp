// The game helper: reward-video rotation, play and day counters, the user-id
// and consent hand-over to the host, the wizard's walk frames, and an
// instance without a record.

#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "platform/visuals/Animation.h"
#include "state/records/WizardData.h"
#include "state/rules/WizardManager.h"

namespace lobbytest {
namespace {

// Checks the game helper against its saved record and the fake host. Each test writes record
// fields, calls the helper and then reads the record back or looks at the calls the host received.
// SetUp runs the launch, which rebuilds the reward list and zeroes the count of plays in this run;
// some tests launch again to see just that. The host's answers are set per test, and removing one
// plays a host without that method.
class GameHelperTest : public LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        InitManagers();
    }
    // The reward list replaced by items with these ids.
    void SetList(const std::vector<int>& ids) {
        auto* list = engine::ObjectArray::create();
        int n = 0;
        // The last argument numbers the items from 1 in list order and comes back as nVal, which
        // tells items with the same id apart.
        for (int id : ids) list->addObject(VideoRewardItem::create(id, 60, 0, "dia", ++n));
        HelperData().arVideoRewardList = list;
    }
};

TEST_F(GameHelperTest, NextRewardVideoIdRotates) {
    struct Case {
        int count, now;
        int answer, nowAfter;
    };
    // A current id below 1 is first raised to 1 and stored so. The answer is the id after it, or 1
    // once that passes the item count: with 8 items, 3 gives 4 and 8 gives 1. An empty list gives
    // 1.
    const Case cases[] = {
        {8, 0, 2, 1}, {8, -3, 2, 1}, {8, 8, 1, 8}, {8, 3, 4, 3}, {8, 7, 8, 7},
        {0, 0, 1, 1}, {0, 5, 1, 5},  {1, 0, 1, 1}, {1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, nNowVRID " << c.now);
        std::vector<int> ids;
        for (int i = 1; i <= c.count; ++i) ids.push_back(i);
        SetList(ids);
        HelperData().nNowVRID = c.now;
        EXPECT_EQ(Helper()->GetNextRewardVideoId(), c.answer);
        // Asking for the next id does not advance the stored one; only the lift from 0 or below is
        // written back.
        EXPECT_EQ(HelperData().nNowVRID, c.nowAfter);
    }
    // The launch gives the fixed eight steps.
    InitManagers();
    // The launch replaces the list the loop left behind, so the wrap from 8 to 1 now holds for the
    // real steps.
    EXPECT_EQ(HelperData().arVideoRewardList->count(), 8u);
    HelperData().nNowVRID = 8;
    EXPECT_EQ(Helper()->GetNextRewardVideoId(), 1);
}

TEST_F(GameHelperTest, RewardVideoItemIsSearchedFromTheEnd) {
    SetList({1, 2, 2, 3});
    VideoRewardItem* two = Helper()->GetNowRewardVideoItem(2);
    ASSERT_NE(two, nullptr);
    // The ids 1, 2, 2, 3 got the numbers 1 to 4, so a search from the front would give 2 here.
    EXPECT_EQ(two->nVal, 3) << "the later of the two items with id 2";
    EXPECT_EQ(Helper()->GetNowRewardVideoItem(9), nullptr);
    SetList({});
    EXPECT_EQ(Helper()->GetNowRewardVideoItem(1), nullptr);
    // A missing list behaves like an empty one: no item is found and the next id is 1.
    HelperData().arVideoRewardList = nullptr;
    EXPECT_EQ(Helper()->GetNowRewardVideoItem(1), nullptr);
    EXPECT_EQ(Helper()->GetNextRewardVideoId(), 1);
}

TEST_F(GameHelperTest, PlayCountCountsRecordAndRun) {
    HelperData().nGameCount = 4;
    // The answer is the saved count, 4 + 1 = 5. The count of this run rises beside it from 0 and
    // is not returned.
    EXPECT_EQ(Helper()->IncreaseGamePlayCount(), 5);
    EXPECT_EQ(Helper()->IncreaseGamePlayCount(), 6);
    EXPECT_EQ(Helper()->nRunPlayCount, 2);
    InitManagers();
    EXPECT_EQ(Helper()->nRunPlayCount, 0) << "the launch starts the run's count again";
}

TEST_F(GameHelperTest, DayCounterRisesOncePerDate) {
    HelperData().nDay = 0;
    HelperData().nDayCount = 3;
    HelperData().bDailyGift = true;
    host().setAnswer("getDayMMdd", "1225");
    Helper()->SetDailyGiftFlag();
    // The same date again: the counter goes from 3 to 4 by the first call only.
    Helper()->SetDailyGiftFlag();
    EXPECT_EQ(HelperData().nDay, 1225);
    EXPECT_EQ(HelperData().nDayCount, 4);
    EXPECT_FALSE(HelperData().bDailyGift);

    // A new date is one that differs from the stored one, so 1226 counts, and so does the 0 read
    // without a host further down.
    host().setAnswer("getDayMMdd", "1226");
    Helper()->SetDailyGiftFlag();
    EXPECT_EQ(HelperData().nDayCount, 5);

    // No host: today reads 0; the counter rises once, to the date 0, and stays.
    host().removeAnswer("getDayMMdd");
    Helper()->SetDailyGiftFlag();
    Helper()->SetDailyGiftFlag();
    EXPECT_EQ(HelperData().nDay, 0);
    EXPECT_EQ(HelperData().nDayCount, 6);
}

TEST_F(GameHelperTest, UserIdHandOver) {
    HelperData().strTempUserId = "T";
    HelperData().strUserId = "T";
    HelperData().bIdFix = false;

    // No account yet: nothing changes, the stored id comes back.
    host().setAnswer("GetGoogleIdFromJava", "nothing_data");
    // "nothing_data" is the host's word for no account; it must not be stored as an id.
    EXPECT_EQ(Helper()->GetUserIdFromOS(), "T");
    EXPECT_TRUE(CallsTo({"SetUserId"}).empty());
    EXPECT_FALSE(HelperData().bIdFix);

    // The first lookup hands the host the temporary id, then fixes the account id.
    host().setAnswer("GetGoogleIdFromJava", "A");
    EXPECT_EQ(Helper()->GetUserIdFromOS(), "A");
    EXPECT_EQ(HelperData().strUserId, "A");
    EXPECT_TRUE(HelperData().bIdFix);
    // The host gets the old id, not the new one, on the call that fixes the account. Sending after
    // the change would lose the T.
    EXPECT_EQ(CallsTo({"SetUserId"}), (std::vector<std::string>{"SetUserId T"}));

    // From then on the account id.
    EXPECT_EQ(Helper()->GetUserIdFromOS(), "A");
    Helper()->SetUserIdForPushAnalysis();
    // The log still holds the first call. The second lookup and the direct hand-over each add one,
    // now with the account id since bIdFix is set.
    EXPECT_EQ(CallsTo({"SetUserId"}),
              (std::vector<std::string>{"SetUserId T", "SetUserId A", "SetUserId A"}));

    // The lookup failing keeps the stored id.
    host().removeAnswer("GetGoogleIdFromJava");
    EXPECT_EQ(Helper()->GetUserIdFromOS(), "A");

    // No host method: the hand-over is skipped.
    host().removeAnswer("SetUserId");
    // Empties the log first, otherwise the earlier hand-overs would hide whether this one was
    // skipped.
    host().clearCalls();
    Helper()->SetUserIdForPushAnalysis();
    EXPECT_TRUE(CallsTo({"SetUserId"}).empty());
}

TEST_F(GameHelperTest, ConsentAnswerGoesToTheHost) {
    HelperData().bData_Ok = false;
    Helper()->SetDataOk();
    HelperData().bData_Ok = true;
    Helper()->SetDataOk();
    // The consent flag travels as 0 or 1, and a refusal is reported as well as an approval.
    EXPECT_EQ(CallsTo({"Data_OK"}), (std::vector<std::string>{"Data_OK 0", "Data_OK 1"}));
}

TEST_F(GameHelperTest, WizardWalkFrames) {
    WizardData& wizard = *WizardManager::pWizardManagerInstance_->pWizardData;
    for (int form : {1, 3, 8}) {
        SCOPED_TRACE(form);
        wizard.nSelectMagic = form;
        engine::RefPtr<engine::Animation> walk = engine::Animation::create();
        Helper()->WizardAniWalk(walk.get());
        const std::string f = "F" + std::to_string(form) + "_woman_walk_";
        ASSERT_EQ(walk->frameCount(), 4u);
        // Three pictures make four frames: the walk goes 1, 2, 3 and back over 2, so it loops
        // without a jump. Form 3 starts with F3_woman_walk_1.png.
        const char* numbers[] = {"1", "2", "3", "2"};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(walk->frameNameAt(i), f + numbers[i] + ".png");
            EXPECT_NE(walk->frameAt(i), nullptr) << "the art exists";
        }
    }
    // A form without art: four blank frames, no crash.
    for (int form : {0, 9, -1}) {
        wizard.nSelectMagic = form;
        engine::RefPtr<engine::Animation> walk = engine::Animation::create();
        Helper()->WizardAniWalk(walk.get());
        ASSERT_EQ(walk->frameCount(), 4u);
        // The frame count stays at four, so code that counts frames sees the same walk; only the
        // frames themselves are null.
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(walk->frameAt(i), nullptr);
    }
    // A null animation is accepted; the test passes by coming back from the call.
    Helper()->WizardAniWalk(nullptr);
}

TEST_F(GameHelperTest, AnInstanceWithoutARecordDoesNothing) {
    // The record is put back at the end, because the helper is shared and is used again after this
    // test.
    GameHelperData* saved = Helper()->pGameHelperData;
    Helper()->pGameHelperData = nullptr;
    host().clearCalls();
    EXPECT_EQ(Helper()->GetNextRewardVideoId(), 1);
    EXPECT_EQ(Helper()->GetNowRewardVideoItem(1), nullptr);
    EXPECT_EQ(Helper()->IncreaseGamePlayCount(), 0);
    Helper()->SetDailyGiftFlag();
    Helper()->SetUserIdForPushAnalysis();
    Helper()->SetDataOk();
    EXPECT_EQ(Helper()->GetUserIdFromOS(), "");
    // Without a record the helper does not even ask the host for the date or the account; the
    // answers above are its fallbacks: 1, null, 0 and an empty id.
    EXPECT_TRUE(CallsTo({"SetUserId", "Data_OK", "getDayMMdd", "GetGoogleIdFromJava"}).empty());
    Helper()->pGameHelperData = saved;
}

}  // namespace
}  // namespace lobbytest
