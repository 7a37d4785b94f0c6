// The stage clock, the regular waves, the tenth-floor waves and the boss.

#include <set>

#include "battle/BattleFixture.h"
#include "platform/scene/Action.h"
#include "platform/visuals/Label.h"
#include "platform/visuals/Sprite.h"
#include "state/rules/HeroManager.h"

namespace battletest {
namespace {

// Checks what the stage clock sets off: portal marks, regular waves, the tenth floor's big waves
// and the boss that ends the count. Some tests leave the battle's timers running and step time up
// to a due moment. Others stop the timers and call a spawner or the clock directly, so that
// nothing else adds enemies or ticks. Results are read from the tick and counters in Logic(), the
// enemy records and their sprites, which are matched through the enemy's ID. Start sets the shared
// double-speed flag for each battle, and tests that use fast mode clear it at the end.
class StageClockTest : public BattleFixture {
  protected:
    // A running battle whose contacts are not resolved (the retreat mark
    // stops only the frame step and the buttons): the clock and spawners run.
    Game* Start(int floor, bool fast = false) {
        Energy()->bIsDouble = fast;
        Game* game = OpenBattle(floor);
        if (game) game->bRetreat = true;
        return game;
    }
    static int StageBosses(Game* game) {
        int n = 0;
        for (UndeadItem* e : Enemies(game)) n += e->bStageBoss ? 1 : 0;
        return n;
    }
    // Null until the boss has arrived, so callers check for it before using the result.
    static UndeadItem* Boss(Game* game) {
        for (UndeadItem* e : Enemies(game)) {
            if (e->bStageBoss) return e;
        }
        return nullptr;
    }
};

// A mark is a multiple of the clear time divided by 4 in whole numbers. Floor 10 has 50 / 4 = 12,
// giving 12, 24 and 36; floor 1 has 41 / 4 = 10, giving 10, 20 and 30. Fast mode adds 2 per tick
// and still lands on the even marks.
TEST_F(StageClockTest, PortalMarksFallAtTheQuartersAtMostThree) {
    struct Case {
        int floor;
        bool fast;
        std::vector<int> marks;  // ticks at which a portal falls due
    } cases[] = {{10, false, {12, 24, 36}}, {10, true, {12, 24, 36}}, {1, false, {10, 20, 30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor << (c.fast ? " fast" : ""));
        Game* game = Start(c.floor, c.fast);
        ASSERT_NE(game, nullptr);
        std::vector<int> seen;
        // Ends with the boss phase, and the limit of 60 keeps a boss that fails to arrive from
        // looping forever.
        for (int second = 0; second < 60 && !game->bBossPhase; ++second) {
            StepSeconds(1.0);
            if (game->bPortalDue) {
                seen.push_back(Logic()->nTick);
                // The portal maker of the next kill.
                game->bPortalDue = false;
                game->nPortalCount += 1;
            }
        }
        EXPECT_EQ(seen, c.marks);
        // The count starts at 1 and rises once per portal taken. The limit of three matters: a
        // fourth mark, 48 on floor 10 or 40 on floor 1, would still fall before the clear time.
        EXPECT_EQ(game->nPortalCount, 4);
    }
    Energy()->bIsDouble = false;
}

TEST_F(StageClockTest, AnUntakenMarkStaysDueAndDoesNotPileUp) {
    Game* game = Start(10);
    ASSERT_NE(game, nullptr);
    StepSeconds(30.0);  // marks at 12 and 24 passed, no kill took the first
    EXPECT_TRUE(game->bPortalDue);
    EXPECT_EQ(game->nPortalCount, 1);
    game->bPortalDue = false;
    // Stands for one portal taken. The next mark is then 2 * 12 = 24, which the clock passed
    // during the 30 seconds.
    game->nPortalCount = 2;
    StepSeconds(1.0);  // the second mark is already passed: due again at once
    EXPECT_TRUE(game->bPortalDue);
}

// The clear times here are 41, 45, 49 and 50, and a fast clock counts 2 per second. Floor 10 thus
// takes 25 s. Floor 5 reads 44 at 22 s and 46 at 23 s, so the boss must come on reaching or
// passing the clear time, not on an exact match.
TEST_F(StageClockTest, BossArrivesOnceAtTheClearTime) {
    struct Case {
        int floor;
        bool fast;
        double seconds;  // arrival
        int kind;
        const char* name;
    } cases[] = {{1, false, 41, UNDEAD_BIG, "Big_Undead1_1_1"},
                 {9, false, 49, UNDEAD_LARGE, "Large_Undead1_1"},
                 {10, true, 25, UNDEAD_BLACK_GIRL, "BlackGirl"},
                 // Odd clear time in fast mode: the clock steps over 45.
                 {5, true, 23, UNDEAD_BIG, "Big_Undead1_2_2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor << (c.fast ? " fast" : ""));
        Game* game = Start(c.floor, c.fast);
        ASSERT_NE(game, nullptr);
        // Half a second before and half a second after the arrival, so the steps never stop right
        // on a tick.
        StepSeconds(c.seconds - 0.5);
        EXPECT_FALSE(game->bBossPhase);
        EXPECT_EQ(StageBosses(game), 0);
        EXPECT_TRUE(game->isScheduled(&Game::MakeUndead));
        StepSeconds(1.0);
        ASSERT_TRUE(game->bBossPhase);
        ASSERT_EQ(StageBosses(game), 1);
        UndeadItem* boss = Boss(game);
        EXPECT_EQ(boss->nType, c.kind);
        EXPECT_EQ(boss->strName, c.name);
        // The regular waves end when the boss comes.
        EXPECT_FALSE(game->isScheduled(&Game::MakeUndead));
        engine::Node* sprite = SpriteOf(game, boss);
        ASSERT_NE(sprite, nullptr);
        EXPECT_NE(dynamic_cast<engine::Speed*>(sprite->getActionByTag(SpeedActionTag)), nullptr);
        EXPECT_EQ(game->getChildByTag(kTagBossIcon)->getColor(), engine::Color3B(255, 255, 255));
        const int tick = Logic()->nTick;
        EXPECT_GE(tick, 41);
        // In the boss phase the clock stands still, so more time brings neither ticks nor a second
        // boss.
        StepSeconds(20.0);
        EXPECT_EQ(StageBosses(game), 1);
        EXPECT_EQ(Logic()->nTick, tick);
        // The boss never walks off.
        EXPECT_NE(SpriteOf(game, boss), nullptr);
    }
    Energy()->bIsDouble = false;
}

TEST_F(StageClockTest, DarkGirlChargesWithoutEndAndTaunts) {
    Game* game = Start(10);
    ASSERT_NE(game, nullptr);
    // Half a second past floor 10's clear time of 50.
    StepSeconds(50.5);
    UndeadItem* girl = Boss(game);
    ASSERT_NE(girl, nullptr);
    engine::Node* sprite = SpriteOf(game, girl);
    auto* label = dynamic_cast<engine::LabelTTF*>(sprite->getChildByTag(kTagUndeadLevel));
    ASSERT_NE(label, nullptr);
    // Her level is hidden, while wave enemies show their number.
    EXPECT_EQ(label->getString(), "Lv.????");
    StepSeconds(2.0);  // entrance over: the charge loops
    // Start values beyond any position on the screen, so the first sample replaces both.
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < 240; ++i) {
        StepFrames();
        minX = std::min(minX, sprite->getPositionX());
        maxX = std::max(maxX, sprite->getPositionX());
    }
    EXPECT_LT(minX, 0.0f);
    EXPECT_GT(maxX, 200.0f);
    // Still present after the sampled charges, which shows the motion repeats instead of ending.
    EXPECT_NE(dynamic_cast<engine::Speed*>(sprite->getActionByTag(SpeedActionTag)), nullptr);
}

TEST_F(StageClockTest, TenthFloorSendsNineWavesTheNinthLarge) {
    Game* game = Start(10);  // clear time 50: waves at 7, 12, ... 47 s
    ASSERT_NE(game, nullptr);
    std::vector<int> kinds;
    std::set<int> seen;
    auto newBigs = [&] {
        int n = 0;
        for (UndeadItem* e : Enemies(game)) {
            // The stage boss is left out. insert().second is true just the first time an ID is
            // seen, so an enemy still walking from an earlier wave is not counted again.
            if (e->nType >= UNDEAD_BIG && !e->bStageBoss && seen.insert(e->nID).second) {
                kinds.push_back(e->nType);
                ++n;
            }
        }
        return n;
    };
    double now = 0;
    for (int wave = 1; wave <= 9; ++wave) {
        const double due = 2.0 + 5.0 * wave;
        // Steps to 0.1 s before the wave, then 0.1 s past it. For wave 2, due at 12 s, that is 12
        // - 0.1 - 7.1 = 4.8 s, then 0.2 s.
        StepSeconds(due - 0.1 - now);
        EXPECT_EQ(newBigs(), 0) << "before wave " << wave;
        StepSeconds(0.2);
        EXPECT_EQ(newBigs(), 1) << "wave " << wave;
        EXPECT_EQ(Logic()->nBigWave, wave);
        now = due + 0.1;
    }
    // Eight waves of kind 4, then one of kind 5.
    EXPECT_EQ(kinds, (std::vector<int>{4, 4, 4, 4, 4, 4, 4, 4, 5}));
    StepSeconds(5.0);  // the tenth call ends the timer
    EXPECT_FALSE(game->isScheduled(&Game::MakeBigUndeadReal));
    EXPECT_EQ(Logic()->nBigWave, 9);
    EXPECT_EQ(newBigs(), 0);
    ASSERT_NE(Boss(game), nullptr);  // 52 s: past the clear time
    EXPECT_EQ(Boss(game)->nType, UNDEAD_BLACK_GIRL);
}

// The largest wave depends on the floor's last digit, and at tick 25, in the third quarter, it is
// halved in whole numbers: 5 becomes 2 and 9 becomes 4. Tenth floors keep 3 throughout.
TEST_F(StageClockTest, WaveSizesByFloorKindAndQuarter) {
    struct Case {
        int floor;
        int tick;
        int maxSize;
    } cases[] = {{1, 5, 1}, {5, 5, 5}, {5, 25, 2}, {9, 5, 9}, {9, 25, 4}, {10, 5, 3}, {10, 25, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floor << " tick " << c.tick);
        Game* game = Start(c.floor);
        ASSERT_NE(game, nullptr);
        game->unscheduleAllSelectors();
        // Written directly, so the quarter is chosen without waiting and stays the same for the
        // whole loop.
        Logic()->nTick = c.tick;
        std::set<int> sizes;
        // Wave sizes are random, and 80 waves give them room to reach both ends of the range.
        for (int wave = 0; wave < 80; ++wave) {
            const int before = Logic()->nUndeadID;
            game->MakeUndead(0);
            // nUndeadID goes up by one per enemy, so its growth is the size of the wave. Counting
            // the enemy list would include earlier waves.
            sizes.insert(Logic()->nUndeadID - before);
        }
        // The set is sorted, so its first and last entries are the smallest and largest wave.
        EXPECT_EQ(*sizes.begin(), 1);
        EXPECT_EQ(*sizes.rbegin(), c.maxSize);
    }
}

TEST_F(StageClockTest, WaveEnemiesStandInARowWithTheirBarsAndLabels) {
    Game* game = Start(9);
    ASSERT_NE(game, nullptr);
    game->unscheduleAllSelectors();
    std::vector<UndeadItem*> wave;
    // A random wave may hold a single enemy, which has no spacing to check, so waves are made anew
    // until one has two.
    for (int tries = 0; tries < 50 && wave.size() < 2; ++tries) {
        // Sprites go first, because they are found through the records that the next line drops.
        for (UndeadItem* e : Enemies(game)) SpriteOf(game, e)->removeFromParent();
        game->arUndead->removeAllObjects();
        game->MakeUndead(0);
        wave = Enemies(game);
    }
    ASSERT_GE(wave.size(), 2u);
    const int def = HeroManager::CreateInstance()->GetHeroData(HERO_DATA_M_DEF);
    float x = 394;
    for (UndeadItem* e : wave) {
        engine::Node* sprite = SpriteOf(game, e);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getZOrder(), 4);
        EXPECT_FLOAT_EQ(sprite->getPositionX(), x);
        EXPECT_FLOAT_EQ(sprite->getPositionY(), 328);
        // Neighbours overlap by 10: a first sprite 60 wide would put the second at 394 + 60 - 10 =
        // 444.
        x += sprite->getContentSize().width - 10;
        engine::Node* back = sprite->getChildByTag(kTagUndeadHpBack);
        ASSERT_NE(back, nullptr);
        EXPECT_NE(back->getChildByTag(kTagUndeadHpFill), nullptr);
        auto* label = dynamic_cast<engine::LabelTTF*>(sprite->getChildByTag(kTagUndeadLevel));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "Lv." + std::to_string(e->nLevel));
        EXPECT_EQ(label->getColor(),
                  e->nATK > def ? engine::Color3B(255, 220, 220) : engine::Color3B(255, 255, 255));
        auto* walk = dynamic_cast<engine::Speed*>(sprite->getActionByTag(SpeedActionTag));
        ASSERT_NE(walk, nullptr);
        EXPECT_FLOAT_EQ(walk->getSpeed(), 1.0f);
    }
}

// The row test accepts either colour, depending on the attack. Floor 30 makes the attack exceed
// the defence, so the pink case is certain to be checked.
TEST_F(StageClockTest, LevelLabelTurnsPinkOnlyAboveTheKnightsDefence) {
    Game* game = Start(30);
    ASSERT_NE(game, nullptr);
    game->unscheduleAllSelectors();
    game->MakeUndead(0);
    UndeadItem* e = Enemies(game).front();
    auto* label = dynamic_cast<engine::LabelTTF*>(SpriteOf(game, e)->getChildByTag(kTagUndeadLevel));
    ASSERT_NE(label, nullptr);
    const int def = HeroManager::CreateInstance()->GetHeroData(HERO_DATA_M_DEF);
    EXPECT_GT(e->nATK, def);  // floor 30 enemies hit harder than a new knight defends
    EXPECT_EQ(label->getColor(), engine::Color3B(255, 220, 220));
}

TEST_F(StageClockTest, SmallEnemiesLeavePlayWhenTheirWalkEnds) {
    Game* game = Start(1);
    ASSERT_NE(game, nullptr);
    game->unscheduleAllSelectors();
    game->MakeUndead(0);
    ASSERT_EQ(Enemies(game).size(), 1u);
    // Kept before time moves on, because the record leaves the list together with its sprite.
    const int tag = Enemies(game).front()->nID + kTagUndeadBase;
    StepSeconds(4.2);  // kind 1 crosses in 4 s on the first floors
    EXPECT_TRUE(Enemies(game).empty());
    EXPECT_EQ(game->getChildByTag(tag), nullptr);
}

TEST_F(StageClockTest, MiniGamesOnlyCount) {
    Game* game = Start(10);
    ASSERT_NE(game, nullptr);
    Helper()->bMiniMan = true;
    // Called by hand with no time stepped, so the tick equals the number of calls.
    game->GameControll(0);
    game->GameControll(0);
    EXPECT_EQ(Logic()->nTick, 2);
    EXPECT_FALSE(game->bPortalDue);
    // Cleared so that the pause alone must hold back the clock and the spawner.
    Helper()->bMiniMan = false;
    game->bPause = true;
    game->GameControll(0);
    game->MakeUndead(0);
    EXPECT_EQ(Logic()->nTick, 2);
    EXPECT_TRUE(Enemies(game).empty());
}

TEST_F(StageClockTest, BigEnemiesTalkInSmallBubblesOnlyInKorean) {
    for (const char* lang : {"ko", "ko-KR", "en", "de"}) {
        SCOPED_TRACE(lang);
        // Set before the battle opens, so the language is in place by the time a balloon is made.
        host().setAnswer("GetPreferredLanguage", lang);
        Game* game = Start(12);
        ASSERT_NE(game, nullptr);
        game->unscheduleAllSelectors();
        game->MakePrevUndead(0);
        ASSERT_EQ(Enemies(game).size(), 1u);
        std::vector<std::string> balloons;
        for (engine::Node* c : SpriteOf(game, Enemies(game).front())->getChildren()) {
            const std::string image = c->describeContent();
            if (image.rfind("Word_", 0) == 0) balloons.push_back(image);
        }
        // Compares just the start of the code, so "ko-KR" counts as Korean as well as "ko".
        const bool korean = std::string(lang).rfind("ko", 0) == 0;
        EXPECT_EQ(balloons, (std::vector<std::string>{korean ? "Word_Short.png" : "Word_middle.png"}));
    }
}

}  // namespace
}  // namespace battletest
