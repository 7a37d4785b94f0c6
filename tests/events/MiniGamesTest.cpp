// The kick and jump mini-games on the fight fixture: kicks on and off time,
// the miss stun, scores and gems, walkers and fireball pairs, jumps.
#include <gtest/gtest.h>

#include "battle/FightFixture.h"
#include "events/EventSupport.h"
#include "events/MiniGameRules.h"

// Plays the two mini-games through their button handlers and their spawners, after StartKick or
// StartJump has built one of them on a running battle. Fight follows each director frame with
// updateGame, where touches and passes turn into points or a loss; StepSeconds serves to let
// kicks, stuns and jumps run out. The clock nTick is set by hand to choose what a spawner makes.
// The kick and hit flags and the score live in Logic() and start cleared in SetUp.
class MiniGamesTest : public FightFixture {
  protected:
    void SetUp() override {
        FightFixture::SetUp();
        GameLogicManager* l = Logic();
        l->bLeftKick = l->bRightKick = l->bLeftHit = l->bRightHit = false;
        l->nMiniScore = 0;
        l->nTick = 0;
    }
    // TearDown runs even after a failed ASSERT, so the mini-game flags set by a test do not reach
    // the next one.
    void TearDown() override {
        records::Helper()->bMiniMan = records::Helper()->bMiniWoMan = false;
        FightFixture::TearDown();
    }
    void StartKick() {
        StartBattle();
        records::Helper()->bMiniMan = true;
        game->MakeMiniManHero();
        game->resumeSchedulerAndActions();
        // An action still running could move the knight off the place set next. That place centres
        // him on x 197: with a width of 60 he would stand at 167.
        game->pKnight->stopAllActions();
        game->pKnight->setPosition(197 - game->pKnight->getContentSize().width / 2, 328);
        game->CreateMiniManBattleBtn();
        game->CreateSucessCounter();
        game->Start_mini_game_flag(0);
    }
    void StartJump() {
        StartBattle();
        records::Helper()->bMiniWoMan = true;
        game->resumeSchedulerAndActions();
        game->pWizard->setPosition(50, 328);
        game->CreateMiniWoManBattleBtn();
        game->CreateSucessCounter();
        game->Start_mini_game_flag(0);
    }
    void Fight(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 3.2 s gives 192 frames even if the product comes
        // out just below, and 1/60 s gives one.
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->step(1.0f / 60.0f);
            game->updateGame(1.0f / 60.0f);
        }
    }
    // A walker of the side already touching the knight, standing still.
    UndeadItem* WalkerAtKnight(bool fromLeft) {
        // The left walker starts 20 before the knight's left edge, the right one 20 inside his
        // right edge. bFromLeft is then set to match, as the side decides which kick scores.
        const float kx = game->pKnight->getPositionX(), kw = game->pKnight->getContentSize().width;
        UndeadItem* e = AddEnemy(UNDEAD_SMALL1, 10, 1, fromLeft ? kx - 20 : kx + kw - 20);
        e->bFromLeft = fromLeft;
        return e;
    }
};

TEST_F(MiniGamesTest, KickButtonsWaitForTheStartAndRefuseWhileKickingOrStunned) {
    StartBattle();
    records::Helper()->bMiniMan = true;
    game->CreateMiniManBattleBtn();
    game->CreateSucessCounter();
    ASSERT_NE(game->pLeftKickBtn, nullptr);
    EXPECT_EQ(game->pScoreLabel->getString(), "0");
    game->LeftKick(nullptr);
    EXPECT_FALSE(Logic()->bLeftKick) << "before the start";
    game->Start_mini_game_flag(0);
    EXPECT_TRUE(game->bMiniStarted);
    game->LeftKick(nullptr);
    EXPECT_TRUE(Logic()->bLeftKick);
    EXPECT_TRUE(game->pKnight->isFlipX());
    game->bKickStun = true;
    game->RightKick(nullptr);
    EXPECT_FALSE(Logic()->bRightKick) << "during a stun";
}

TEST_F(MiniGamesTest, MissStunsBothSidesForPointSevenSeconds) {
    StartKick();
    ASSERT_NE(game->pStunMark, nullptr);
    game->LeftKick(nullptr);
    // The field is empty, so the kick ends without a hit within 0.45 s and brings the stun.
    // Another 0.7 s, counted from here, is enough to outlast it.
    StepSeconds(0.45f);
    EXPECT_TRUE(game->bKickStun);
    EXPECT_TRUE(game->pStunMark->isVisible());
    EXPECT_FALSE(game->pLeftKickBtn->isVisible());
    EXPECT_FALSE(game->pRightKickBtn->isVisible());
    EXPECT_TRUE(Logic()->bLeftKick) << "the missed side stays set during the stun";
    game->RightKick(nullptr);
    EXPECT_FALSE(Logic()->bRightKick);
    StepSeconds(0.7f);
    EXPECT_FALSE(game->bKickStun);
    EXPECT_FALSE(Logic()->bLeftKick);
    EXPECT_FALSE(game->pStunMark->isVisible());
    EXPECT_TRUE(game->pLeftKickBtn->isVisible());
}

TEST_F(MiniGamesTest, KickOnTimeScoresOnlyItsSide) {
    StartKick();
    UndeadItem* left = WalkerAtKnight(true);
    UndeadItem* right = WalkerAtKnight(false);
    game->LeftKick(nullptr);
    Fight(1.0f / 60.0f);
    EXPECT_FALSE(left->bActive);
    EXPECT_TRUE(right->bActive) << "a left kick never scores a walker from the right";
    EXPECT_EQ(Logic()->nMiniScore, 1);
    EXPECT_EQ(game->pScoreLabel->getString(), "1");
    // The kick runs out here. A set hit flag at its end means no stun, and both flags are cleared
    // for the next kick.
    StepSeconds(0.45f);
    EXPECT_FALSE(game->bKickStun) << "a hit ends without a stun";
    EXPECT_FALSE(Logic()->bLeftKick);
    EXPECT_FALSE(Logic()->bLeftHit);
}

TEST_F(MiniGamesTest, EveryTenthPointPaysAGem) {
    StartKick();
    const int gems = Money().nCash;
    for (int i = 0; i < 20; ++i) {
        WalkerAtKnight(i % 2 == 0);
        if (i % 2 == 0)
            game->LeftKick(nullptr);
        else
            game->RightKick(nullptr);
        Fight(1.0f / 60.0f);
        StepSeconds(0.45f);
        // Whole-number division: 9 points pay 0 gems, 10 pay 1, 20 pay 2. Checked every round, so
        // an early or late gem shows at once.
        EXPECT_EQ(Money().nCash - gems, Logic()->nMiniScore / 10) << i;
    }
    EXPECT_EQ(Logic()->nMiniScore, 20);
    EXPECT_EQ(Money().nCash, gems + 2);
}

TEST_F(MiniGamesTest, WalkersFollowTheScriptFromBothEdges) {
    StartKick();
    for (int c = 1; c <= 10; ++c) {
        Logic()->nTick = c;
        game->MakeUndeadM(1);
    }
    // Clock 1, 3, 6, 8, 10 (two): six walkers.
    ASSERT_EQ(game->arUndead->count(), 6u);
    auto* first = game->arUndead->at<UndeadItem>(0);
    auto* second = game->arUndead->at<UndeadItem>(1);
    EXPECT_TRUE(first->bFromLeft);
    EXPECT_FALSE(second->bFromLeft);
    // Walkers start outside the field, left of 0 or right of 394, and the one from the left is
    // mirrored.
    EXPECT_LT(SpriteOf(first)->getPositionX(), 0);
    EXPECT_GT(SpriteOf(second)->getPositionX(), 394);
    EXPECT_TRUE(SpriteOf(first)->isFlipX());
    EXPECT_NE(SpriteOf(first)->getActionByTag(SpeedActionTag), nullptr);
    // Past the script every second makes one or two walkers.
    game->arUndead->removeAllObjects();
    Logic()->nTick = 80;
    game->MakeUndeadM(1);
    EXPECT_GE(game->arUndead->count(), 1u);
    EXPECT_LE(game->arUndead->count(), 2u);
}

TEST_F(MiniGamesTest, UnkickedWalkerReachingTheKnightEndsTheGame) {
    StartKick();
    Logic()->nTick = 1;
    game->MakeUndeadM(1);
    ASSERT_EQ(game->arUndead->count(), 1u);
    Fight(3.0f);
    EXPECT_FALSE(game->bBattleOver) << "the player has time";
    Fight(1.6f);
    EXPECT_TRUE(game->bBattleOver);
}

TEST_F(MiniGamesTest, FireballPairsFlyAndAPassingPairScoresOnce) {
    StartJump();
    Logic()->nTick = 5;
    game->MakeUndeadW(1.3f);
    ASSERT_EQ(game->arUndead->count(), 2u);
    auto* a = game->arUndead->at<UndeadItem>(0);
    auto* b = game->arUndead->at<UndeadItem>(1);
    EXPECT_EQ(b->nID, a->nID + 1);
    EXPECT_FLOAT_EQ(SpriteOf(b)->getPositionY() - SpriteOf(a)->getPositionY(), 150);
    EXPECT_FLOAT_EQ(SpriteOf(a)->getPositionX(), 394);
    // Lift the wizard clear of both (the pair is 150 apart): put her between them.
    game->pWizard->stopAllActions();
    // At 2000 she is far above both fireballs, so neither touches her. The pair with its
    // consecutive IDs then gives one point, not two.
    game->pWizard->setPositionY(2000);
    Fight(3.2f);
    EXPECT_EQ(Logic()->nMiniScore, 1);
    EXPECT_FALSE(game->bBattleOver);
}

TEST_F(MiniGamesTest, JumpsClimbThirtyAndHoldNearTheTop) {
    StartJump();
    game->JumpJump(nullptr);
    StepSeconds(0.2f);
    EXPECT_NEAR(game->pWizard->getPositionY(), 358, 1);
    // An action left from the first jump could spoil the height set next. From 480 a jump ends at
    // 470, below its start, instead of climbing to 510.
    game->pWizard->stopAllActions();
    game->pWizard->setPositionY(480);
    game->JumpJump(nullptr);
    StepSeconds(0.2f);
    EXPECT_NEAR(game->pWizard->getPositionY(), 470, 1);
    StepSeconds(0.6f);
    EXPECT_NEAR(game->pWizard->getPositionY(), 328, 1) << "sinks back";
    game->bBattleOver = true;
    game->JumpJump(nullptr);
    StepSeconds(0.2f);
    EXPECT_NEAR(game->pWizard->getPositionY(), 328, 1) << "no jump after the loss";
}

TEST_F(MiniGamesTest, FireballTouchingTheWizardEndsTheGame) {
    StartJump();
    Logic()->nTick = 70;  // 1.0 s flights
    game->MakeUndeadW(1.3f);
    // She stays where StartJump put her and makes no jump; a pair that touches her gives no point.
    Fight(2.5f);
    EXPECT_TRUE(game->bBattleOver);
    EXPECT_EQ(Logic()->nMiniScore, 0);
}

TEST_F(MiniGamesTest, AWalkerTouchingDuringTheStunScoresAndTheNextKickCountsAsAHit) {
    StartKick();
    game->LeftKick(nullptr);
    StepSeconds(0.45f);
    ASSERT_TRUE(game->bKickStun);
    UndeadItem* late = WalkerAtKnight(true);
    Fight(1.0f / 60.0f);
    EXPECT_FALSE(late->bActive) << "the missed side's kick flag is still set";
    EXPECT_EQ(Logic()->nMiniScore, 1);
    StepSeconds(0.7f);
    EXPECT_FALSE(game->bKickStun);
    // The late walker set this flag, and the stun's end clears the kick flag but not this one. The
    // next left kick finds it set and ends without a stun, though no new walker is there.
    EXPECT_TRUE(Logic()->bLeftHit) << "the hit flag stays set";
    game->LeftKick(nullptr);
    StepSeconds(0.45f);
    EXPECT_FALSE(game->bKickStun) << "ends as a hit, nothing touched";
}
