// The end of a battle: clear, defeat, retreat, mini-game end, the key, the
// balance adjustment after the dark girl.

#include <algorithm>

#include "battle/BattleFixture.h"
#include "lobby/StoryLayer.h"
#include "platform/visuals/Label.h"
#include "state/rules/HeroManager.h"

namespace battletest {
namespace {

// Each way a battle can end here (clear, defeat, retreat, mini-game over) is started by hand, and
// the clock is stepped past the exit delay. The tests then check what was saved, which
// achievements and scores were sent, and that the lobby runs. Stage, money and helper state is
// shared and outlives a single battle, so the loops set the fields they depend on again in each
// round. SetUp marks the one-time stories as seen; a test that wants one clears its flag before
// the ending starts.
class StageEndTest : public BattleFixture {
  protected:
    void SetUp() override {
        BattleFixture::SetUp();
        EchoTexts({"AchievementsClear", "RecordScore", "CheckB20IndieGo", "CheckB100IndieGo"});
        HelperData()->CLEAR_G = true;  // the ending story has been seen
        // With this set, a defeat skips its one-time guide and schedules the exit at once.
        HelperData()->DIE_G = true;
    }
    static int Stored(const char* key, const char* member) {
        engine::ObjectDict* d = StoredDict(key);
        // -1 means that nothing was stored under the key, which keeps it apart from a stored 0.
        return d ? Commons::GetIntFromDictionary(member, d) : -1;
    }
    static bool StoredFlag(const char* key, const char* member) {
        engine::ObjectDict* d = StoredDict(key);
        // False can also mean that nothing was stored, so a caller expecting false needs another
        // check on the same key, as the clear test does with nNowB.
        return d && Commons::GetBoolFromDictionary(member, d);
    }
    // Text of the guide banner on screen, "" when none.
    static std::string Banner(Game* game) {
        // The label is taken to be the banner's first child; any other layout reads as "".
        engine::Node* banner = game->getChildByTag(kTagGuideBanner);
        if (!banner || banner->getChildren().empty()) return "";
        auto* label = dynamic_cast<engine::LabelTTF*>(banner->getChildren()[0]);
        return label ? label->getString() : "";
    }
    // The achievements of a battle's end (23, 24, 25), in order.
    std::vector<std::string> EndAchievements() {
        std::vector<std::string> out;
        // Other achievements are dropped, so a test can compare the whole list, order included.
        for (const std::string& c : CallsTo({"AchievementsClear"})) {
            if (c == "AchievementsClear 23" || c == "AchievementsClear 24" || c == "AchievementsClear 25")
                out.push_back(c);
        }
        return out;
    }
    static int ExitPortals(Game* game) {
        int n = 0;
        // The rfind call with position 0 is a "starts with" test. The entrance portal matches too,
        // so callers first step 3.5 s to let it go.
        for (engine::Node* c : game->getChildren()) n += c->describeContent().rfind("portal", 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(StageEndTest, ClearRaisesTheFloorSavesAndReturnsToTheLobby) {
    struct Case {
        int floor;
        bool buff;
        bool buffAfter;
        bool mark;  // GameHelperData "bM"
        int keys;
    } cases[] = {{48, true, true, false, 0},    {49, true, false, false, 0}, {99, false, false, false, 0},
                 {100, false, false, false, 1}, {4, false, false, true, 1},  {3, false, false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floor);
        // With nBuffB at 40, the buff survives the rise from floor 48 to 49 and ends on the rise
        // from 49 to 50.
        Stage()->bBuffB = c.buff;
        Stage()->nBuffB = 40;
        HelperData()->bM = c.mark;
        Money().nKey = 3;
        // Calls recorded in an earlier round would otherwise count towards this round's
        // achievements and scores.
        host().clearCalls();
        Game* game = OpenBattle(c.floor);
        ASSERT_NE(game, nullptr);
        // The boss is added with no hit points left, so the next frame finds it beaten. Floor 100
        // gets the dark girl, the other rows a plain big enemy.
        AddBoss(game, c.floor % 10 == 0 ? UNDEAD_BLACK_GIRL : UNDEAD_BIG)->nHP = 0;
        StepFrames();  // the frame step pays the boss
        EXPECT_TRUE(game->bStageClear);
        EXPECT_TRUE(game->bBattleOver);
        EXPECT_EQ(game->getChildByTag(kTagBossIcon), nullptr);
        EXPECT_EQ(Money().nKey, 3 + c.keys);
        // The exit must fall between 5.9 s and 6.2 s after the clear.
        StepSeconds(5.9);
        EXPECT_FALSE(LobbyRunning());
        StepSeconds(0.3);
        ASSERT_TRUE(LobbyRunning());
        EXPECT_EQ(Stored("Stage", "nNowB"), c.floor + 1);
        EXPECT_EQ(StoredFlag("Stage", "bBuffB"), c.buffAfter);
        EXPECT_EQ(Stored("Money", "nKey"), 3 + c.keys);
        EXPECT_TRUE(Logic()->bNewWorker);
        EXPECT_TRUE(Helper()->bLobbyVisited);
        // No button was pressed: both no-button achievements.
        std::vector<std::string> ends = {"AchievementsClear 23", "AchievementsClear 24"};
        // On floor 100 the expected order is 25, 23, 24, because the boss's own achievement is
        // sent before those of the clear.
        if (c.floor % 10 == 0) ends.insert(ends.begin(), "AchievementsClear 25");  // the dark girl
        EXPECT_EQ(EndAchievements(), ends);
        const std::vector<std::string> boards = CallsTo({"RecordScore"});
        // The score posted is the next floor, and it goes out once: clearing 48 posts "RecordScore
        // 49 D".
        EXPECT_EQ(
            std::count(boards.begin(), boards.end(), "RecordScore " + std::to_string(c.floor + 1) + " D"), 1);
    }
}

TEST_F(StageEndTest, FloorMilestonesAndTheUsedButtonsAchievements) {
    for (int floor : {10, 100}) {
        host().clearCalls();
        Game* game = OpenBattle(floor);
        ASSERT_NE(game, nullptr);
        // Clearing this flag costs achievement 24 and leaves 23. No dark girl is beaten here, so
        // 25 is missing even on floors 10 and 100.
        game->bNoKnightBtn = false;  // a knight button was used
        game->GameClear();
        StepSeconds(6.2);
        EXPECT_EQ(EndAchievements(), (std::vector<std::string>{"AchievementsClear 23"}));
        EXPECT_EQ(Stage()->nNowB, floor + 1);
    }
}

TEST_F(StageEndTest, AClearAfterARetreatDoesNothing) {
    Game* game = OpenBattle(5);
    ASSERT_NE(game, nullptr);
    StepSeconds(3.5);  // the entrance portal has gone
    game->bRetreat = true;
    // The retreat came first, so the clear must not mark the battle as over or open a second way
    // out.
    game->GameClear();
    EXPECT_FALSE(game->bBattleOver);
    EXPECT_EQ(ExitPortals(game), 0);
}

TEST_F(StageEndTest, RetreatFromThePauseMenuLeavesOnceAndShowsTheLossGuideOnce) {
    for (bool firstTime : {true, false}) {
        SCOPED_TRACE(firstTime);
        // The flag records that the loss guide was shown. The first round starts without it, the
        // second with it set.
        HelperData()->bLDF = !firstTime;
        HelperData()->DIE_G = false;
        // The amount is set and remembered in one step, to show later that a retreat leaves nCash
        // alone.
        const int cash = Money().nCash = 7;
        Game* game = OpenBattle(12);
        ASSERT_NE(game, nullptr);
        StepSeconds(3.5);      // the floor banner and the entrance portal have gone
        Money().nCoin = 1234;  // earned in this battle
        game->OpenPause();
        ASSERT_TRUE(Helper()->bPausePanelOpen);
        // Leaving has to stop the spawner, turn the knight around and show the guide at most once,
        // all checked before the clock moves again.
        game->pStoryLayer->PauseLeft(nullptr);  // the pause panel's leave button
        EXPECT_TRUE(game->bBattleOver && game->bRetreat);
        EXPECT_TRUE(HelperData()->bLDF);
        EXPECT_EQ(Banner(game), firstTime ? "lost_dia" : "");
        EXPECT_FALSE(game->isScheduled(&Game::MakeUndead));
        EXPECT_TRUE(game->pKnight->isFlipX());
        StepSeconds(3.8);  // the guide has ended
        EXPECT_EQ(Banner(game), "");
        EXPECT_FALSE(HelperData()->DIE_G);  // kept for the first real defeat
        StepSeconds(0.3);
        ASSERT_TRUE(LobbyRunning());  // one exit: 4 s after the leave
        EXPECT_EQ(Stage()->nNowB, 12);
        // The coins were changed after the battle opened, so finding 1234 in the store proves that
        // leaving saved them.
        EXPECT_EQ(Stored("Money", "nCoin"), 1234);
        EXPECT_EQ(Money().nCash, cash);
    }
}

TEST_F(StageEndTest, DefeatGuidesOnceThenLeavesWithoutTheFloor) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        HelperData()->DIE_G = !first;
        Game* game = OpenBattle(20);
        ASSERT_NE(game, nullptr);
        StepSeconds(3.5);
        Logic()->fHP = 0;
        StepFrames();
        EXPECT_TRUE(game->bRetreat);
        // The first defeat holds the battle under a guide, and the exit is scheduled once that
        // ends. Later defeats go straight to the exit, so both rounds meet at the check below.
        if (first) {
            EXPECT_EQ(Banner(game), "first_field_guide7");
            EXPECT_TRUE(game->bPause);
            StepSeconds(3.7);  // the guide's own end leads on
            EXPECT_TRUE(HelperData()->DIE_G);
        }
        EXPECT_TRUE(game->isScheduled(&Game::GoBackFail));
        EXPECT_EQ(ExitPortals(game), 1);
        StepSeconds(4.1);
        ASSERT_TRUE(LobbyRunning());
        // A defeat keeps the floor: 20 stays 20.
        EXPECT_EQ(Stage()->nNowB, 20);
        EXPECT_NE(Stored("Money", "nCoin"), -1);
    }
}

TEST_F(StageEndTest, MiniGameBestScores) {
    struct Case {
        int stored;
        int score;
        int best;
        bool newBest;
    } cases[] = {{-1, 5, 5, true}, {100000, 50, 100000, false}, {30, 30, 30, false}, {20, 31, 31, true}};
    for (bool kick : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (kick ? "kick " : "jump ") << c.stored << " vs " << c.score);
            host().clearCalls();
            Helper()->bMiniMan = kick;
            Helper()->bMiniWoMan = !kick;
            Helper()->bRankGuide = false;
            // A reference to the stored best, so the assignment below writes into the helper data
            // and the later check reads what the game's end left there.
            int& stored = kick ? HelperData()->Ms : HelperData()->Ws;
            Game* game = OpenBattle(1);
            ASSERT_NE(game, nullptr);
            stored = c.stored;  // as the game's end finds it
            Logic()->nMiniScore = c.score;
            // A new best must beat the old one: 31 against 20 counts, while 30 against 30 is a tie
            // and posts nothing.
            game->MakeGameOver();
            EXPECT_EQ(stored, c.best);
            EXPECT_EQ(Logic()->bNewBest, c.newBest);
            EXPECT_EQ(Helper()->bRankGuide, c.newBest);
            const std::vector<std::string> boards = CallsTo({"RecordScore"});
            const std::string post = "RecordScore " + std::to_string(c.score) + (kick ? " M" : " W");
            EXPECT_EQ(std::count(boards.begin(), boards.end(), post), c.newBest ? 1 : 0);
            StepSeconds(0.6);
            EXPECT_EQ(Banner(game),
                      "Score : " + std::to_string(c.score) + "\nBest Score : " + std::to_string(c.best));
            EXPECT_FALSE(Helper()->bMiniMan || Helper()->bMiniWoMan);
            EXPECT_TRUE(Helper()->bMiniGameEnded);
            StepSeconds(4.1);
            EXPECT_TRUE(LobbyRunning());
            // The flag is shared state and would otherwise carry over into the next round's
            // battle.
            Helper()->bMiniGameEnded = false;
        }
    }
}

TEST_F(StageEndTest, LeavingAMiniGameFromThePauseMenuEndsItLikeAHit) {
    Helper()->bMiniWoMan = true;
    HelperData()->Ws = 3;
    Game* game = OpenBattle(1);
    ASSERT_NE(game, nullptr);
    Logic()->nMiniScore = 9;
    game->OpenPause();
    // In a mini-game the leave button ends the game with its score: 9 beats the stored 3, so it
    // becomes the best.
    game->pStoryLayer->PauseLeft(nullptr);
    EXPECT_EQ(HelperData()->Ws, 9);
    EXPECT_TRUE(Helper()->bRankGuide);
    EXPECT_FALSE(HelperData()->bLDF);  // no retreat guide in a mini-game
    StepSeconds(0.6);
    EXPECT_EQ(Banner(game), "Score : 9\nBest Score : 9");
    EXPECT_TRUE(Helper()->bMiniGameEnded);
    StepSeconds(4.1);
    EXPECT_TRUE(LobbyRunning());
}

TEST_F(StageEndTest, DarkGirlAftermathBalancesEnemyHpAndAttack) {
    Stage()->nNowB = 10;
    GameLogicManager* logic = Logic();
    HeroManager* heroes = HeroManager::CreateInstance();
    HeroItem* atk = heroes->GetHeroDataItem(HERO_DATA_M_ATK);
    HeroItem* def = heroes->GetHeroDataItem(HERO_DATA_M_DEF);
    // The test changes the heroes' shared data items in place, so both must exist before their
    // values are written.
    ASSERT_TRUE(atk && def);
    Game* game = OpenBattle(10);
    ASSERT_NE(game, nullptr);
    const int level = logic->GetMinLevel() + 1;

    struct HpCase {
        int before;
        int attack;  // relative to u
        int after;   // -1: computed below
    };
    HelperData()->AU_HP = 0;
    const int u = logic->GetHPFromLevel(UNDEAD_SMALL1, level);
    // Knight's attack above u: set to the excess plus a third of the attack.
    atk->Data = u + 100;
    // The attack is 100 above u. If u were 50, the attack would be 150 and the result 100 + 150 /
    // 3 = 150.
    game->UndeadRealBossFinished(nullptr);
    EXPECT_EQ(HelperData()->AU_HP, 100 + (u + 100) / 3);
    // Far below u (u - t > t / 2): lowered by t / 2, never below 0.
    const int low = u / 3;
    // The second start value is less than t / 2, so the subtraction would go negative. With u and
    // t at 90 and 30, low / 4 is 7 and 7 - 15 ends at 0.
    for (auto [before, after] : {std::pair<int, int>{500, 500 - low / 2}, {low / 4, 0}}) {
        HelperData()->AU_HP = before;
        // The attack is a third of the enemy's HP as read after AU_HP was set, which keeps it far
        // below u: for 90 against 30 the gap of 60 exceeds 15.
        atk->Data = (logic->GetHPFromLevel(UNDEAD_SMALL1, level)) / 3;
        const int t = atk->Data;
        game->UndeadRealBossFinished(nullptr);
        EXPECT_EQ(HelperData()->AU_HP, std::max(0, before - t / 2)) << before;
        (void)after;
    }
    // Close to u: unchanged.
    HelperData()->AU_HP = 0;
    // A gap of 1 is not more than half the attack, so no correction is made.
    atk->Data = logic->GetHPFromLevel(UNDEAD_SMALL1, level) - 1;
    game->UndeadRealBossFinished(nullptr);
    EXPECT_EQ(HelperData()->AU_HP, 0);

    // Attack: a defence above k gives the excess plus one more upgrade's step.
    HelperData()->AU_ATK = 0;
    const int k = logic->GetATKFromLevel(UNDEAD_SMALL3, level);
    def->Data = k + 7;
    def->Level = 6;
    // The value of upgrade n, with the step's multiplier rising after every six levels by integer
    // division. v(6) adds 6 * 1 steps and v(7) adds 7 * 2, so going from level 6 to 7 is worth 8
    // steps and the base cancels out.
    auto v = [def](int n) { return def->base + def->step * n * ((n - 1) / 6 + 1); };
    game->UndeadRealBossFinished(nullptr);
    EXPECT_EQ(HelperData()->AU_ATK, 7 + v(7) - v(6));
    HelperData()->AU_ATK = 3;
    def->Data = 2;  // far below k: lowered by d / 2 = 1
    game->UndeadRealBossFinished(nullptr);
    EXPECT_EQ(HelperData()->AU_ATK, 2);
    def->Data = 20;
    HelperData()->AU_ATK = 4;
    // The lowering applies when the gap to the enemy's attack exceeds half the defence, here 20 /
    // 2 = 10. Then 4 - 10 stops at 0.
    if (logic->GetATKFromLevel(UNDEAD_SMALL3, level) - 20 > 10) {
        game->UndeadRealBossFinished(nullptr);
        EXPECT_EQ(HelperData()->AU_ATK, 0);  // floored at 0
    }
    // The boss's finish sends this one itself; GameClear alone sent no 25 in the milestone test.
    EXPECT_EQ(EndAchievements().back(), "AchievementsClear 25");
}

TEST_F(StageEndTest, KeyBubbleFliesToTheKnight) {
    Game* game = OpenBattle(100);
    ASSERT_NE(game, nullptr);
    Money().nKey = 0;
    game->MakeKey(engine::Vec2(250, 340));
    // The key is counted at once, before the bubble has faded in or flown anywhere.
    EXPECT_EQ(Money().nKey, 1);
    ASSERT_NE(game->pKeyBubble, nullptr);
    EXPECT_EQ(game->pKeyBubble->getOpacity(), 0);
    StepSeconds(2.3);
    // The bubble has shrunk to a tenth by now but must still exist, since the test reads it
    // through pKeyBubble.
    EXPECT_NEAR(game->pKeyBubble->getScale(), 0.1f, 0.01f);
}

}  // namespace
}  // namespace battletest
