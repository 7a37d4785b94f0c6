// The per-frame battle step: melee with scripted draws, attack-object hits
// and their marks, kill payments, the boss's death, the defeat, the return
// from the left edge and the mini-game passes.

#include <gtest/gtest.h>

#include <functional>

#include "FightFixture.h"
#include "platform/scene/Action.h"

namespace {

// Tests place enemies and attack objects, script the random draws, run the battle step with Frame
// and read the outcome from the shared records and from the nodes under the game.
class UpdateTest : public FightFixture {
  protected:
    void SetUp() override {
        FightFixture::SetUp();
        Money().nCash = 50;
        Money().nCoin = 0;
    }
    // Calls the battle step without stepping the director, so a test that waits for a jump, a fade
    // or an animation must let that time pass separately.
    void Frame() { game->updateGame(1.0f / 60.0f); }
    // Reads the labels that are direct children of the game node. The numbers for the knight's own
    // losses hang under pKnight and do not turn up here.
    std::vector<std::string> EnemyNumbers() {
        std::vector<std::string> out;
        for (engine::Node* n : game->getChildren())
            if (auto* l = dynamic_cast<engine::LabelTTF*>(n)) out.push_back(l->getString());
        return out;
    }
};

// Knight ATK 10, DEF 2, 500 HP; an enemy of 100 HP touching him.
TEST_F(UpdateTest, MeleeTable) {
    // The knight loses attack plus draw less defence: 20 + 4 - 2 = 22 leaves 478, and the UFO row
    // takes a third of 22, cut to 7. When that falls below zero, as in 1 + 0 - 2, a second draw of
    // 0 or 1 is the damage instead. His own blow is 10 plus a draw: 12 leaves 88, and doubled to
    // 24 it leaves 76.
    struct Case {
        const char* name;
        int enemyAtk;
        std::function<void(Game&)> setUp;
        // Where a list stops before the knight's draw, the result is that of a draw of 0: the
        // shield row expects 100 - 10 = 90.
        std::vector<int> draws;  // first the enemy's blow draw, then the knight's
        float hpLeft;
        std::vector<std::string> knightNumber;
        int enemyHp;
        float knockedTo;  // x of the enemy after the knock-back jump (0: not checked)
    } cases[] = {
        // Draws: the enemy's blow R0(5); when he is hit, the spark (two R1)
        // and, for a loss, his number (two R1) and hop (R1); the knight's blow R0(3).
        {"plain exchange", 20, [](Game&) {}, {4, 1, 1, 1, 1, 1, 2}, 478, {"22"}, 88, 150},
        {"blow under the defence, 0", 1, [](Game&) {}, {0, 0, 1, 1, 0}, 500, {}, 90, 0},
        {"blow under the defence, 1", 1, [](Game&) {}, {0, 1, 1, 1, 1, 1, 1, 0}, 499, {"1"}, 90, 0},
        {"guard-dog shield", 20, [](Game& g) { g.bPuppyShield = true; }, {4}, 500, {"0"}, 90, 0},
        {"UFO: a third", 20, [](Game& g) { g.bUFOMode = true; }, {4}, 493, {"7"}, 90, 0},
        {"short attack: doubled, no blow taken",
         20,
         [](Game&) { Logic()->bShortAtk = true; },
         {4, 2},
         500,
         {},
         76,
         0},
        {"long attack: to 350", 20, [](Game&) { Logic()->bLongAtk = true; }, {4, 0}, 500, {}, 90, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartBattle();
        c.setUp(*game);
        UndeadItem* e = AddEnemy(UNDEAD_SMALL2, 100, c.enemyAtk, 100);
        // The script is set last, so nothing in the set-up above can use up a draw meant for the
        // step.
        Script(c.draws);
        Frame();
        EXPECT_FLOAT_EQ(Logic()->fHP, c.hpLeft);
        EXPECT_EQ(Labels(game->pKnight), c.knightNumber);
        EXPECT_EQ(e->nHP, c.enemyHp);
        EXPECT_EQ(EnemyNumbers(), std::vector<std::string>{std::to_string(100 - c.enemyHp)});
        EXPECT_FALSE(e->bMeleeReady);
        auto* speed = dynamic_cast<engine::Speed*>(SpriteOf(e)->getActionByTag(SpeedActionTag));
        ASSERT_NE(speed, nullptr);
        EXPECT_FLOAT_EQ(speed->getSpeed(), 1.0f);
        // No second exchange until the knock-back re-arms the enemy.
        Frame();
        EXPECT_EQ(e->nHP, c.enemyHp);
        if (c.knockedTo > 0) {
            StepSeconds(c.knockedTo == 350 ? 0.3f : 0.5f);
            EXPECT_NEAR(SpriteOf(e)->getPositionX(), c.knockedTo, 1.0f);
        }
        engine::Director::getInstance()->reset();
    }
}

// The knight speaks at every k-th blow he takes: k = d + 13 (16 on floor 13),
// 23 on floors ending in 0; the first blow counts.
TEST_F(UpdateTest, KnightSpeaksEveryKthBlowTaken) {
    // Floor 13 ends in 3, giving 3 + 13 = 16; a last digit of 0 counts as 10, giving 23.
    for (const auto& [floor, k] : {std::pair{13, 16}, std::pair{20, 23}}) {
        SCOPED_TRACE(floor);
        Stage()->nNowB = floor;
        StartBattle();
        UndeadItem* e = AddEnemy(UNDEAD_SMALL2, 1000000, 1, 100);
        std::vector<int> spokeAt;
        for (int blow = 1; blow <= 2 * k + 1; ++blow) {
            // An exchange clears bMeleeReady. Setting it by hand gives one blow per frame without
            // waiting for the knock-back.
            e->bMeleeReady = true;
            // A bubble may still be up from an earlier blow, so speech is detected by the count
            // rising.
            const int before = CountImage(game->pKnight, "Word_middle.png");
            Frame();
            if (CountImage(game->pKnight, "Word_middle.png") > before) spokeAt.push_back(blow);
        }
        // Blows 1, 17 and 33 for k = 16; blows 1, 24 and 47 for k = 23.
        EXPECT_EQ(spokeAt, (std::vector<int>{1, k + 1, 2 * k + 1}));
        EXPECT_EQ(game->nHeroHitCount, 2 * k + 1);
        engine::Director::getInstance()->reset();
    }
}

// A melee kill needs the short or long attack to have a gem chance, and a draw of 0 wins it: with
// one gem held, 0 of R0(3) wins and 1 loses. The enemy's 5 hit points cannot outlast the knight's
// blow of at least 10.
TEST_F(UpdateTest, KillGemChances) {
    struct Case {
        const char* name;
        int floor, cash;
        bool shortAtk, longAtk;
        // The enemy's draws are used up even under the short attack, where no blow lands, so they
        // must stay in the list.
        std::vector<int> draws;
        int gems;
    } cases[] = {
        {"no button: no chance", 3, 0, false, false, {0, 0}, 0},
        {"long attack, no gems held: certain", 3, 0, false, true, {0, 0}, 1},
        // Draws: the enemy's blow R0(1) and R0(2) (under the defence), the
        // knight's blow R0(3), then the gem chance.
        {"one gem held: one in 3, won", 3, 1, true, false, {0, 0, 0, 0}, 1},
        {"one gem held: one in 3, lost", 3, 1, true, false, {0, 0, 0, 1}, 0},
        {"floor 6: one in 10", 6, 0, true, false, {0, 0, 0, 9}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage()->nNowB = c.floor;
        Money().nCash = c.cash;
        StartBattle();
        Logic()->bShortAtk = c.shortAtk;
        Logic()->bLongAtk = c.longAtk;
        AddEnemy(UNDEAD_SMALL1, 5, 0, 100);
        Script(c.draws);
        Frame();
        EXPECT_EQ(Money().nCash, c.cash + c.gems);
        EXPECT_EQ(game->nBattleGem, c.gems);
        EXPECT_EQ(CountImage(game, "Diamond.png"), c.gems);
        EXPECT_EQ(game->arUndead->count(), 0u);
        engine::Director::getInstance()->reset();
    }
}

// Coins are value times count, 5 x 2 = 10. The pet triples the sum and the flying coins: 50 x 3 x
// 3 = 450, with 9 coins. A stage boss brings two gems and clears the stage. The dark girl counts
// as one without the flag, whereas a flagged big enemy on floor 10 does not.
TEST_F(UpdateTest, KillPayoutTable) {
    struct Case {
        const char* name;
        int floor;
        int type;
        bool boss, pet;
        int coinType, coinCnt;
        double coins;
        int flyingCoins;
        int gems;
        bool cleared;
    } cases[] = {
        {"small", 12, UNDEAD_SMALL1, false, false, 5, 2, 10, 2, 0, false},
        {"small with the pet", 12, UNDEAD_SMALL1, false, true, 50, 3, 450, 9, 0, false},
        {"mid-stage big", 12, UNDEAD_BIG, false, false, 1, 10, 10, 10, 1, false},
        {"big stage boss", 12, UNDEAD_BIG, true, false, 1, 10, 10, 10, 2, true},
        {"large boss of a floor ending in 9", 9, UNDEAD_LARGE, true, false, 1, 1, 1, 1, 2, true},
        {"big wave enemy on floor 10", 10, UNDEAD_BIG, true, false, 1, 1, 1, 1, 1, false},
        {"dark girl", 10, UNDEAD_BLACK_GIRL, false, false, 5, 1, 5, 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage()->nNowB = c.floor;
        Energy()->bHasP = c.pet;
        Money().nCoin = 0;
        StartBattle();
        // Added where the battle made no icon, so that each row can check whether it is removed or
        // stays.
        if (!game->getChildByTag(kTagBossIcon))
            game->addChild(Commons::CreateSprite("blank.png"), 4, kTagBossIcon);
        UndeadItem* e = AddEnemy(c.type, 100, 0, 300, c.boss);
        e->nCoinType = c.coinType;
        e->nCoinCnt = c.coinCnt;
        e->nHP = 0;  // killed by an event
        // Cash is not reset between rows, unlike coins, so gems are measured as the difference
        // from here.
        const int cash = Money().nCash;
        Frame();
        // The second step must add nothing: coins, gems and nKill still show a single payment.
        Frame();
        EXPECT_DOUBLE_EQ(Money().nCoin, c.coins);
        EXPECT_EQ(CountImage(game, "coin_" + std::to_string(c.coinType) + ".png"), c.flyingCoins);
        EXPECT_EQ(Money().nCash - cash, c.gems);
        EXPECT_EQ(game->bStageClear, c.cleared);
        EXPECT_EQ(game->getChildByTag(kTagBossIcon) == nullptr, c.cleared);
        EXPECT_DOUBLE_EQ(Logic()->nKill, 1);
        EXPECT_EQ(game->arUndead->count(), 0u);
        // Loot starts transparent and fades in.
        for (engine::Node* n : game->getChildren())
            if (n->getTag() == 50) {
                EXPECT_EQ(n->getOpacity(), 0);
            }
        StepSeconds(0.5f);
        bool shown = false;
        for (engine::Node* n : game->getChildren())
            shown = shown || (n->getTag() == 50 && n->getOpacity() > 0);
        EXPECT_TRUE(shown);
        engine::Director::getInstance()->reset();
        Energy()->bHasP = false;
    }
}

// Keys come from the stage boss only: from floor 100, or from floor 4 with "bM".
TEST_F(UpdateTest, StageBossKeyTable) {
    // The dark girl on floor 100 gives a key without the boss flag, while an unflagged big enemy
    // on floor 101 gives none. Floors 99 and 100, and 3 and 4 with bM, pin the two limits.
    struct Case {
        const char* name;
        int floor;
        int type;
        bool boss, bM;
        int keys;
    } cases[] = {
        {"floor 99 boss", 99, UNDEAD_BIG, true, false, 0},
        {"floor 100 dark girl", 100, UNDEAD_BLACK_GIRL, false, false, 1},
        {"floor 101 boss", 101, UNDEAD_BIG, true, false, 1},
        {"floor 101 mid-stage big", 101, UNDEAD_BIG, false, false, 0},
        {"floor 3 boss with bM", 3, UNDEAD_BIG, true, true, 0},
        {"floor 4 boss with bM", 4, UNDEAD_BIG, true, true, 1},
        {"floor 4 boss without bM", 4, UNDEAD_BIG, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage()->nNowB = c.floor;
        Helper()->bM = c.bM;
        Money().nKey = 2;
        StartBattle();
        UndeadItem* e = AddEnemy(c.type, 100, 0, 300, c.boss);
        e->nHP = 0;
        Frame();
        Frame();
        EXPECT_EQ(Money().nKey, 2 + c.keys);
        EXPECT_EQ(CountImage(game, "Key_Bubble.png"), c.keys);
        engine::Director::getInstance()->reset();
    }
    Helper()->bM = false;
}

// Both objects touch the enemy in one step and both count: 7 + 0 and 7 + 1 make 15. The ready flag
// must therefore not block the second object within that step, only hits in the next one.
TEST_F(UpdateTest, MagicHitsOncePerObjectInTheFrameOfContact) {
    StartBattle();
    UndeadItem* e = AddEnemy(UNDEAD_SMALL1, 100, 0, 300);
    AddObject(kAttackMagic, 300);
    AddObject(kAttackMagic, 305);
    Script({0, 1, 1, 1, 1});  // W_ATK 7: 7 + R0(2); then the hop and the number; the second object
    Frame();
    EXPECT_EQ(e->nHP, 100 - 7 - 8);
    EXPECT_FALSE(e->bObjectReady);
    EXPECT_FALSE(e->bEventMark);
    Frame();
    EXPECT_EQ(e->nHP, 85);
    // The numbers wait the fire reaction's 0.1 s before they show.
    int hidden = 0;
    for (engine::Node* n : game->getChildren())
        if (dynamic_cast<engine::LabelTTF*>(n) && !n->isVisible()) ++hidden;
    EXPECT_EQ(hidden, 2);

    // The fire buff doubles both parts: 14 + R0(3).
    Energy()->bFL = true;
    e->bObjectReady = true;
    // One object is taken away so that a single draw accounts for the next hit: 14 + 2 = 16.
    game->arAttack->removeObjectAtIndex(1);
    Script({2});
    Frame();
    EXPECT_EQ(e->nHP, 85 - 16);
}

// The first object deals 7 to an enemy of 5 hit points and kills it. The second touches it in the
// same step and must neither hit nor pay again, hence one damage number and one gem.
TEST_F(UpdateTest, ASecondObjectOnAKilledEnemyPaysNothingMore) {
    Stage()->nNowB = 12;
    StartBattle();
    AddEnemy(UNDEAD_SMALL1, 5, 0, 300);
    AddObject(kAttackMagic, 300);
    AddObject(kAttackMagic, 302);
    Script({0, 0, 0});  // the damage, then one gem draw (won)
    Frame();
    EXPECT_DOUBLE_EQ(Logic()->nKill, 1);
    EXPECT_DOUBLE_EQ(Money().nCoin, 10);
    EXPECT_EQ(game->nBattleGem, 1);
    EXPECT_EQ(EnemyNumbers().size(), 1u);
}

// The mark's damage replaces the ordinary damage, whose draw is still used first. It is figured
// from the maximum, not from the current hit points: a maximum of 3 takes 50 down to 47. For tag
// 14, x = 20 followed by 1 deals 100 - 20 = 80, and followed by 0 the full 100. A maximum of 0
// less a draw of 1 would be -1 and is held at 0.
TEST_F(UpdateTest, PortalMarkRules) {
    struct Case {
        const char* name;
        int tag;
        bool mild;  // "MX"
        int maxHp, hp;
        std::vector<int> draws;  // base damage draw, then the mark's draws
        int hpLeft;
    } cases[] = {
        {"13, mild: a quarter never kills at full HP", 13, true, 100, 100, {0}, 75},
        {"13: a half", 13, false, 100, 100, {0}, 50},
        {"12: max - R0(2) kills at full HP", 12, false, 100, 100, {0, 0}, 0},
        {"12, mild: a third", 12, true, 90, 90, {0, 1}, 60},
        {"15, mild, R0(5) = 3: a half", 15, true, 90, 90, {0, 3}, 45},
        {"14: x drawn first, R0(3) = 0 clears it", 14, false, 100, 100, {0, 20, 0}, 0},
        {"14: max - x", 14, false, 100, 100, {0, 20, 1}, 20},
        {"14 on a tiny maximum: no draw below a range of 1", 14, false, 3, 50, {0, 1}, 47},
        {"damage never negative", 12, false, 0, 5, {0, 1}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Helper()->MX = c.mild;
        StartBattle();
        // A killed enemy leaves arUndead during the step; this reference keeps it alive for the
        // reads of nHP and bEventMark below.
        engine::RefPtr<UndeadItem> e = AddEnemy(UNDEAD_BIG, c.maxHp, 0, 300);
        e->nHP = c.hp;
        AddObject(c.tag, 300);
        Script(c.draws);
        Frame();
        EXPECT_EQ(e->nHP, c.hpLeft);
        EXPECT_EQ(game->arUndead->containsObject(e.get()), c.hpLeft > 0);
        EXPECT_TRUE(e->bEventMark);
        engine::Director::getInstance()->reset();
    }
}

// The objects stand 180 away from the enemy. Plain magic leaves no mark at that distance; the
// helper figure does, without costing hit points.
TEST_F(UpdateTest, EventObjectsMarkEnemiesFarAway) {
    StartBattle();
    UndeadItem* far = AddEnemy(UNDEAD_SMALL1, 100, 0, 380);
    AddObject(kAttackMagic, 200);
    Frame();
    EXPECT_FALSE(far->bEventMark);
    AddObject(kAttackHelperFigure, 200);
    Frame();
    EXPECT_TRUE(far->bEventMark);
    EXPECT_EQ(far->nHP, 100);
}

// The small enemy's 5 hit points are fewer than the 7 of an ordinary hit, so its being alive after
// the first step shows that it was not simply struck.
TEST_F(UpdateTest, BlackHoleSwallowsSmallEnemiesWithoutAReward) {
    StartBattle();
    UndeadItem* small = AddEnemy(UNDEAD_SMALL1, 5, 0, 300);
    UndeadItem* big = AddEnemy(UNDEAD_BIG, 100, 0, 300);
    AddObject(kAttackBlackHole, 300);
    Script({0, 0});
    Frame();
    EXPECT_GT(small->nHP, 0);
    EXPECT_EQ(big->nHP, 93);  // an ordinary hit
    StepSeconds(0.9f);
    Frame();
    EXPECT_FALSE(game->arUndead->containsObject(small));
    EXPECT_TRUE(game->arUndead->containsObject(big));
    EXPECT_DOUBLE_EQ(Logic()->nKill, 0);
    EXPECT_DOUBLE_EQ(Money().nCoin, 0);
}

// Knight and enemy kill each other in one exchange: 40 less 2 exceeds his 5, and his 10 exceeds
// its 5. The defeat takes precedence, so the dead enemy stays in the list unpaid, and both hit
// point values are held at 0.
TEST_F(UpdateTest, DefeatStartsTheRetreat) {
    for (bool firstDefeat : {true, false}) {
        SCOPED_TRACE(firstDefeat ? "first defeat" : "later defeat");
        Helper()->DIE_G = !firstDefeat;
        StartBattle();
        Logic()->fHP = 5;
        UndeadItem* e = AddEnemy(UNDEAD_SMALL1, 5, 40, 100);  // kills the knight and dies
        Script({0, 0});
        Frame();
        EXPECT_FLOAT_EQ(Logic()->fHP, 0);
        EXPECT_EQ(e->nHP, 0);
        EXPECT_TRUE(game->arUndead->containsObject(e));  // not paid
        EXPECT_DOUBLE_EQ(Logic()->nKill, 0);
        EXPECT_TRUE(game->bRetreat);
        // A later defeat goes straight to the retreat exit, which ends the battle.
        EXPECT_TRUE(game->bBattleOver);
        for (engine::MenuItem* b : Buttons()) EXPECT_FALSE(b->isEnabled());
        if (firstDefeat)
            EXPECT_EQ(game->pKnight->getNumberOfRunningActions(), 0u);
        else
            EXPECT_TRUE(game->isScheduled(&Game::GoBackFail));
        // The step does nothing more.
        Frame();
        // The dead enemy is still in the list, so a step that went on would count it now.
        EXPECT_DOUBLE_EQ(Logic()->nKill, 0);
        engine::Director::getInstance()->reset();
    }
}

TEST_F(UpdateTest, StepRefusesWhilePausedOrOver) {
    StartBattle();
    UndeadItem* e = AddEnemy(UNDEAD_SMALL1, 5, 0, 300);
    e->nHP = 0;
    // The enemy at 0 hit points serves as a probe: a step that ran would remove it, as the last
    // one does once the flags are off.
    for (bool Game::*flag : {&Game::bPause, &Game::bBattleOver, &Game::bRetreat}) {
        game->*flag = true;
        Frame();
        EXPECT_TRUE(game->arUndead->containsObject(e));
        game->*flag = false;
    }
    Frame();
    EXPECT_FALSE(game->arUndead->containsObject(e));
}

TEST_F(UpdateTest, OneReturnFromTheLeftEdgeAtATime) {
    StartBattle();
    UndeadItem* e = AddEnemy(UNDEAD_SMALL1, 50, 0, 5);
    engine::Sprite* s = SpriteOf(e);
    Frame();
    Frame();
    // Two steps at the edge must leave one action, not a second return begun over the first.
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    EXPECT_NE(s->getActionByTag(41), nullptr);
    for (int i = 0; i < 150; ++i) {
        engine::Director::getInstance()->step(1.0f / 60.0f);
        e->bMeleeReady = false;  // let it pass the knight
        Frame();
        ASSERT_LE(s->getNumberOfRunningActions(), 1u);
    }
    EXPECT_EQ(e->nHP, 50);
}

// The fireball with the even nID gives the pair's only point, so the score goes from 9 to 10, not
// 11, although both become inactive. Reaching 10 also adds one to nCash.
TEST_F(UpdateTest, JumpGameScoresTheEvenFireballOfEachPair) {
    records::Helper()->bMiniWoMan = true;
    StartBattle();
    game->pScoreLabel = Commons::CreateTextLabel("0", "Thonburi", 12);
    game->addChild(game->pScoreLabel);
    Logic()->nMiniScore = 9;
    UndeadItem* odd = AddEnemy(UNDEAD_FIREBALL, 1, 0, 20);
    UndeadItem* even = AddEnemy(UNDEAD_FIREBALL, 1, 0, 20);
    // Guards the set-up: the point depends on the second fireball having received an even id.
    ASSERT_EQ(even->nID % 2, 0);
    const int cash = Money().nCash;
    Frame();
    EXPECT_FALSE(odd->bActive);
    EXPECT_FALSE(even->bActive);
    EXPECT_EQ(Logic()->nMiniScore, 10);
    EXPECT_EQ(game->pScoreLabel->getString(), "10");
    EXPECT_EQ(Money().nCash, cash + 1);
    EXPECT_FALSE(game->bBattleOver);
    records::Helper()->bMiniWoMan = false;
}

TEST_F(UpdateTest, KickGameEndsOnceWhateverElseIsOnTheField) {
    records::Helper()->bMiniMan = true;
    StartBattle();
    game->pKnight->setPosition(197 - game->pKnight->getContentSize().width / 2, 328);
    AddEnemy(UNDEAD_SMALL1, 1, 0, 150);
    AddEnemy(UNDEAD_SMALL1, 1, 0, 140);
    // Cleared so that only sounds from the two steps below are counted; the second step must not
    // repeat the explosion.
    engine::AudioEngine::instance().clearCalls();
    Frame();
    Frame();
    EXPECT_TRUE(game->bBattleOver);
    int booms = 0;
    for (const auto& call : engine::AudioEngine::instance().calls())
        booms += call == "playEffect safe_pung.mp3";
    EXPECT_EQ(booms, 1);
    EXPECT_TRUE(game->isScheduled(&Game::GameOver_Delay_For_Screen));
    records::Helper()->bMiniMan = false;
}

// The enemy at 200 stays active without a kick and is put out once the right kick is on, so
// position alone is not a hit. Only the flag of the kicking side is set.
TEST_F(UpdateTest, KickHitsOnlyOnTheKickingSide) {
    records::Helper()->bMiniMan = true;
    StartBattle();
    const float kx = 197 - game->pKnight->getContentSize().width / 2;
    game->pKnight->setPosition(kx, 328);
    UndeadItem* right = AddEnemy(UNDEAD_SMALL1, 1, 0, 200);
    Frame();
    EXPECT_TRUE(right->bActive);
    Logic()->bRightKick = true;
    Frame();
    EXPECT_FALSE(right->bActive);
    EXPECT_TRUE(Logic()->bRightHit);
    EXPECT_FALSE(Logic()->bLeftHit);
    EXPECT_EQ(Logic()->nMiniScore, 1);
    records::Helper()->bMiniMan = false;
}

}  // namespace
