// The chest clock: catch-up for closed time, the one-second tick, the
// countdown text, spending, and the skill delay line.

#include <gtest/gtest.h>

#include "GameStateFixture.h"
#include "platform/core/Clock.h"
#include "state/rules/EnergyManager.h"

namespace {

constexpr std::int64_t kNow = testsupport::StoreFixture::kNow;

}  // namespace

class EnergyManagerTest : public GameStateFixture {
  protected:
    EnergyManager* Manager() { return EnergyManager::CreateInstance(); }
    // The record is fetched through the manager at every use, because BindData swaps it. A
    // reference kept across BindData would still mean the earlier record.
    EnergyData& E() { return *Manager()->pEnergyData; }

    // A record saved at kNow with this state, then loaded afresh as at launch.
    void SavedThenRelaunched(int energy, int max, int counter, int delay) {
        Manager()->BindData(new EnergyData());
        E().nNowEnergy = energy;
        E().nEnergyMAX = max;
        E().nNowTimeSec = counter;
        E().nDelayTime = delay;
        // The save also stores the current clock time, from which closed time is later measured,
        // so the clock must be set before this helper runs.
        E().SaveData();
        Manager()->BindData(new EnergyData());
    }
};

TEST_F(EnergyManagerTest, CatchUpCreditsClosedTime) {
    struct Case {
        const char* label;
        int energy, max, counter, delay;
        std::int64_t closed;
        int wantEnergy, wantCounter;
        const char* wantText;
    };
    // Closed seconds join the saved counter, and each full delay becomes a point: 1000 + 25200 =
    // 26200 is two delays of 10800 with 4600 left over, and 10800 - 4600 = 6200 s reads "103:20".
    // At the cap the rest is dropped and the counter is 0. A saved counter equal to the delay
    // counts as 0, as its point was given already, so ten seconds later it is 10.
    const std::vector<Case> cases = {
        {"one hour", 0, 1, 1000, 10800, 3600, 0, 4600, "103:20"},
        {"seven hours stop at the cap", 0, 1, 1000, 10800, 7 * 3600, 1, 0, "MAX"},
        {"seven hours with room for two", 0, 3, 1000, 10800, 7 * 3600, 2, 4600, "103:20"},
        {"same second keeps the count", 0, 1, 1000, 10800, 0, 0, 1000, "163:20"},
        {"full chest", 1, 1, 500, 10800, 100, 1, 0, "MAX"},
        {"clock went back", 0, 1, 1000, 10800, -50, 0, 1000, "163:20"},
        {"delay 0 counts as the default", 0, 1, 1000, 0, 3600, 0, 4600, "103:20"},
        {"negative delay counts as the default", 0, 1, 1000, -5, 3600, 0, 4600, "103:20"},
        {"counter at rest earned its point already", 1, 3, 10800, 10800, 10, 1, 10, "179:50"},
        {"exactly one delay", 0, 2, 0, 60, 60, 1, 0, "01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine::WallClock::set(kNow);
        SavedThenRelaunched(c.energy, c.max, c.counter, c.delay);
        engine::WallClock::set(kNow + c.closed);
        // Saving and binding may log too, so the log is emptied to leave just the lines of the
        // catch-up.
        engine::LogCapture::instance().clear();
        Manager()->AdjustEnergy();
        EXPECT_EQ(E().nNowEnergy, c.wantEnergy);
        EXPECT_EQ(E().nNowTimeSec, c.wantCounter);
        EXPECT_EQ(Manager()->GetRemainTime(), c.wantText);
        const std::string elapsed = std::to_string(c.closed);
        // The logged time is the raw difference, so a clock set back shows as -50 even though
        // nothing is credited.
        EXPECT_EQ(LogLines(), (std::vector<std::string>{"PrevSec Energy : " + elapsed, "this1 " + elapsed}));
    }
}

// A catch-up that runs again (the server clock reply) credits only what was
// not counted since the launch catch-up or the last tick.
TEST_F(EnergyManagerTest, CatchUpNeverCreditsTheSameSecondsTwice) {
    SavedThenRelaunched(0, 3, 1000, 10800);
    engine::WallClock::set(kNow + 7 * 3600);
    Manager()->AdjustEnergy();
    ASSERT_EQ(E().nNowEnergy, 2);
    ASSERT_EQ(E().nNowTimeSec, 4600);

    Manager()->AdjustEnergy();  // same second again
    EXPECT_EQ(E().nNowEnergy, 2);
    EXPECT_EQ(E().nNowTimeSec, 4600);

    // Each tick counts its second as credited along with adding it, so the catch-up after these
    // five finds nothing new: 4600 + 5 = 4605.
    for (int i = 0; i < 5; ++i) {  // five seconds running
        engine::WallClock::advance(1);
        Manager()->ControllEnergy(1);
    }
    Manager()->AdjustEnergy();
    EXPECT_EQ(E().nNowTimeSec, 4605);

    engine::WallClock::advance(10);  // ten seconds no tick counted
    Manager()->AdjustEnergy();
    EXPECT_EQ(E().nNowEnergy, 2);
    EXPECT_EQ(E().nNowTimeSec, 4615);

    // Seconds the ticks missed (a paused director) go to the next catch-up, once.
    engine::WallClock::advance(1);
    Manager()->ControllEnergy(1);
    engine::WallClock::advance(60);
    // A tick adds the one second it is given, not the time that passed, so after a 60-second gap
    // the counter goes from 4616 to 4617.
    Manager()->ControllEnergy(1);
    ASSERT_EQ(E().nNowTimeSec, 4617);
    Manager()->AdjustEnergy();
    // The 59 seconds that the tick did not cover are added now: 4617 + 59 = 4676.
    EXPECT_EQ(E().nNowTimeSec, 4676);
    Manager()->AdjustEnergy();
    EXPECT_EQ(E().nNowTimeSec, 4676);

    // A save moves the stamp; a relaunch counts from it once more.
    E().SaveData();
    Manager()->BindData(new EnergyData());
    // 4676 + 6124 is exactly 10800, which earns the third point and fills the chest. The second
    // catch-up at the same moment adds nothing.
    engine::WallClock::advance(6124);
    Manager()->AdjustEnergy();
    Manager()->AdjustEnergy();
    EXPECT_EQ(E().nNowEnergy, 3);
    EXPECT_EQ(E().nNowTimeSec, 0);
}

TEST_F(EnergyManagerTest, TickEarnsAPointEveryDelay) {
    Manager()->BindData(new EnergyData());
    ASSERT_EQ(E().nDelayTime, 10800);
    EXPECT_EQ(Manager()->GetRemainTime(), "180:00");
    EXPECT_FALSE(Manager()->ControllEnergy(1));
    EXPECT_EQ(Manager()->GetRemainTime(), "179:59");

    // One second short of the delay, so the next tick earns the point; the tick returns true just
    // when it does.
    E().nNowTimeSec = 10799;
    EXPECT_TRUE(Manager()->ControllEnergy(1));
    EXPECT_EQ(E().nNowEnergy, 1);
    EXPECT_EQ(Manager()->GetRemainTime(), "MAX");

    EXPECT_FALSE(Manager()->ControllEnergy(1)) << "full: nothing counts";
    // A point earned by a tick leaves the counter resting at the full delay, whereas a catch-up
    // that fills the chest leaves it at 0.
    EXPECT_EQ(E().nNowTimeSec, 10800);

    EXPECT_TRUE(Manager()->UseEnergy(1));
    EXPECT_EQ(E().nNowEnergy, 0);
    // The resting counter of 10800 is shown as a whole new wait, not as 0 seconds left.
    EXPECT_EQ(Manager()->GetRemainTime(), "180:00");
    EXPECT_FALSE(Manager()->ControllEnergy(1));
    EXPECT_EQ(E().nNowTimeSec, 1) << "a counter at rest restarts at 1";

    // Spending more than there is fails and leaves the energy unchanged.
    EXPECT_FALSE(Manager()->UseEnergy(1));
    EXPECT_EQ(E().nNowEnergy, 0);

    // Energy above the maximum of 1 is shown as the surplus, 3 - 1 = 2.
    E().nNowEnergy = 3;
    EXPECT_EQ(Manager()->GetRemainTime(), "+2");

    // A broken delay ticks with the default.
    E().nNowEnergy = 0;
    E().nDelayTime = 0;
    E().nNowTimeSec = 10799;
    EXPECT_TRUE(Manager()->ControllEnergy(1));
}

TEST_F(EnergyManagerTest, SkillDelayLineFillsTheHostText) {
    // The two %d take the current and the next delay in that order, and the doubled percent sign
    // ends up as one.
    host().setAnswer("getStringFromKey", "Skill every %d s (next level %d s) 100%%");
    Manager()->BindData(new EnergyData());
    struct Case {
        int minus;
        const char* text;
        int stored;
    };
    // A reduction of 0 gives 12 and 10 seconds, and one of 4 gives 10 and 8. A negative reduction
    // is treated as 0.
    for (const Case& c : {Case{0, "Skill every 12 s (next level 10 s) 100%", 0},
                          Case{4, "Skill every 10 s (next level 8 s) 100%", 4},
                          Case{-6, "Skill every 12 s (next level 10 s) 100%", 0}}) {
        E().nMinusDelaySkill = c.minus;
        EXPECT_EQ(Manager()->GetNowNextSkillTime(), c.text);
        // Asking for the text can change the record: -6 is written back as 0, while valid values
        // stay.
        EXPECT_EQ(E().nMinusDelaySkill, c.stored);
    }
}
