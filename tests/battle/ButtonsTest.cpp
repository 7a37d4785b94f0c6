// The battle buttons: refusals, the two hero groups, cool-downs across a
// pause, the first-use guides and events, and the floor achievement.

#include <gtest/gtest.h>

#include <functional>

#include "FightFixture.h"

namespace {

// Taps the four battle buttons through the touch dispatcher and checks what each tap costs, which
// buttons it locks and when they come back. StartBattle builds a battle with its layer timers
// stopped and its state reset, so a test sees just the effects of its own taps and steps. A
// cool-down shows in three places that must agree: the busy flags in Logic(), the enabled state of
// the buttons and the cover image on them. Helper(), Stage() and Logic() reach shared records, so
// tests that open several battles reset the Director in between.
class ButtonsTest : public FightFixture {
  protected:
    static bool HasCover(engine::MenuItem* b) { return CountImage(b, "CooTime_Cover.png") > 0; }
};

TEST_F(ButtonsTest, RowReadsShortHealLongMagicOverTheBottomBar) {
    // Chosen before StartBattle because the button row, with its magic picture, is built there.
    Wizard()->nSelectMagic = 4;
    StartBattle();
    EXPECT_FLOAT_EQ(game->pShortAtkBtn->getPositionX(), 12);
    EXPECT_LT(game->pShortAtkBtn->getPositionX(), game->pHealBtn->getPositionX());
    EXPECT_LT(game->pHealBtn->getPositionX(), game->pLongAtkBtn->getPositionX());
    EXPECT_LT(game->pLongAtkBtn->getPositionX(), game->pMagicBtn->getPositionX());
    EXPECT_NE(game->pMagicBtn->describeContent().find("Attack4_Bt.png"), std::string::npos);
    EXPECT_EQ(CountImage(game, "Bg_Bottom.png"), 1);
}

// A refused tap must leave MP unchanged and show no cover. An accepted one costs 25 MP, so the "25
// MP" case ends at 0 and the last case goes from 100 to 75.
TEST_F(ButtonsTest, RefusalTable) {
    struct Case {
        const char* name;
        std::function<void(Game&)> setUp;
        // A pointer to member, because each case builds a new Game and the button can be looked up
        // only once that battle exists.
        engine::MenuItem* Game::*button;
        bool accepted;
    } cases[] = {
        {"paused", [](Game& g) { g.bPause = true; }, &Game::pShortAtkBtn, false},
        {"retreat", [](Game& g) { g.bRetreat = true; }, &Game::pLongAtkBtn, false},
        {"over", [](Game& g) { g.bBattleOver = true; }, &Game::pHealBtn, false},
        {"knight busy", [](Game&) { Logic()->bShortAtk = true; }, &Game::pLongAtkBtn, false},
        {"wizard busy", [](Game&) { Logic()->bMagicAtk = true; }, &Game::pHealBtn, false},
        {"24.9 MP", [](Game&) { Logic()->fMP = 24.9f; }, &Game::pMagicBtn, false},
        {"25 MP", [](Game&) { Logic()->fMP = 25.0f; }, &Game::pShortAtkBtn, true},
        {"wizard free while the knight acts", [](Game&) { Logic()->bLongAtk = true; }, &Game::pHealBtn, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartBattle();
        c.setUp(*game);
        // Read after setUp, since two of the cases change the MP themselves.
        const float mp = Logic()->fMP;
        Tap(game->*c.button);
        EXPECT_FLOAT_EQ(Logic()->fMP, c.accepted ? mp - 25 : mp);
        EXPECT_EQ(HasCover(game->*c.button), c.accepted);
        engine::Director::getInstance()->reset();
    }
}

TEST_F(ButtonsTest, ShortAttackRunsOneSecondThenGuidesOnce) {
    StartBattle();
    UndeadItem* e = AddEnemy(UNDEAD_SMALL1, 50, 5, 300);
    // Cleared by hand so that finding it set below proves the tap re-armed this enemy for a melee
    // hit.
    e->bMeleeReady = false;
    Tap(game->pShortAtkBtn);
    EXPECT_TRUE(Logic()->bShortAtk);
    EXPECT_TRUE(e->bMeleeReady);
    EXPECT_FALSE(game->bNoKnightBtn);
    // One knight attack locks both knight buttons, while the wizard's heal button stays usable.
    EXPECT_FALSE(game->pShortAtkBtn->isEnabled());
    EXPECT_FALSE(game->pLongAtkBtn->isEnabled());
    EXPECT_TRUE(HasCover(game->pLongAtkBtn));
    EXPECT_TRUE(game->pHealBtn->isEnabled());
    EXPECT_NE(game->pKnight->getChildByTag(100), nullptr);

    // The two steps bracket the one-second end: still busy at 0.95 s, free at 1.05 s.
    StepSeconds(0.95f);
    EXPECT_TRUE(Logic()->bShortAtk);
    StepSeconds(0.1f);
    EXPECT_FALSE(Logic()->bShortAtk);
    EXPECT_TRUE(game->pShortAtkBtn->isEnabled());
    EXPECT_EQ(game->pKnight->getChildByTag(100), nullptr);
    EXPECT_FALSE(HasCover(game->pShortAtkBtn));
    EXPECT_TRUE(Helper()->S_ATK_G);
    EXPECT_TRUE(Helper()->MX);
    EXPECT_EQ(Helper()->nBattleBtnGuideNum, 1);
    EXPECT_EQ(HostCalls("SubmitEvent", "short"), 1);

    // The first-use guide freezes the battle until its banner has gone.
    EXPECT_TRUE(game->bPause);
    StepSeconds(2.7f);
    EXPECT_FALSE(game->bPause);
    // The second use sends another event but leaves the guide count at 1.
    Tap(game->pShortAtkBtn);
    StepSeconds(1.05f);
    EXPECT_EQ(Helper()->nBattleBtnGuideNum, 1);
    EXPECT_EQ(HostCalls("SubmitEvent", "short"), 2);
}

TEST_F(ButtonsTest, HealRestoresTwiceAndMagicHoldsTheWizardTwoSeconds) {
    StartBattle();
    // 100 leaves room below the 500 maximum, so neither step is capped. The checks at 0.45, 0.55
    // and 0.85 s see 100, 105 and 110.
    Logic()->fHP = 100;  // heal value 9: steps of 5
    Tap(game->pHealBtn);
    EXPECT_TRUE(Logic()->bHealing);
    StepSeconds(0.45f);
    EXPECT_FLOAT_EQ(Logic()->fHP, 100);
    StepSeconds(0.1f);
    EXPECT_FLOAT_EQ(Logic()->fHP, 105);
    StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(Logic()->fHP, 110);
    StepSeconds(0.2f);
    EXPECT_TRUE(game->pMagicBtn->isEnabled());
    EXPECT_EQ(HostCalls("SubmitEvent", "heal"), 1);

    StepSeconds(2.7f);  // the first-use guide's freeze
    Tap(game->pMagicBtn);
    EXPECT_TRUE(Logic()->bMagicAtk);
    // Magic holds the wizard twice as long as a heal: heal is still locked at 1.9 s and back at
    // 2.05 s.
    StepSeconds(1.9f);
    EXPECT_FALSE(game->pHealBtn->isEnabled());
    StepSeconds(0.15f);
    EXPECT_TRUE(game->pHealBtn->isEnabled());
    EXPECT_FALSE(Logic()->bMagicAtk);
    EXPECT_EQ(HostCalls("SubmitEvent", "attack"), 1);
    EXPECT_TRUE(Helper()->MAGIC_G);
    EXPECT_EQ(Helper()->nBattleBtnGuideNum, 2);
}

// The pause covers 0.5 s to 2.5 s, beyond the normal end at 1 s. Whether the layer's own clock
// stops or just the flag is set, the knight must stay locked until the resume and be free 0.7 s
// after it.
TEST_F(ButtonsTest, CoolDownEndDuringAPauseRunsAfterTheResume) {
    for (bool layerPaused : {false, true}) {
        SCOPED_TRACE(layerPaused ? "layer paused too" : "flag only");
        StartBattle();
        Tap(game->pLongAtkBtn);
        StepSeconds(0.5f);
        game->bPause = true;
        if (layerPaused) game->pauseSchedulerAndActions();
        StepSeconds(2.0f);
        EXPECT_TRUE(Logic()->bLongAtk);
        EXPECT_FALSE(game->pLongAtkBtn->isEnabled());
        game->bPause = false;
        if (layerPaused) game->resumeSchedulerAndActions();
        StepSeconds(0.7f);
        EXPECT_FALSE(Logic()->bLongAtk);
        EXPECT_TRUE(game->pLongAtkBtn->isEnabled());
        EXPECT_TRUE(game->pShortAtkBtn->isEnabled());
        engine::Director::getInstance()->reset();
    }
}

TEST_F(ButtonsTest, EndsAfterARetreatLeaveTheButtonsDisabled) {
    StartBattle();
    Tap(game->pShortAtkBtn);
    // Set after the tap, because a retreating battle would refuse it. The cool-down end at 1 s
    // must then neither unlock the button nor send the event.
    game->bRetreat = true;
    StepSeconds(1.5f);
    EXPECT_TRUE(Logic()->bShortAtk);
    EXPECT_FALSE(game->pShortAtkBtn->isEnabled());
    EXPECT_EQ(HostCalls("SubmitEvent", "short"), 0);
}

TEST_F(ButtonsTest, EnableBtnUnlocksOneFloorMilestonePerCall) {
    StartBattle();
    Stage()->nNowB = 57;
    Helper()->nBF = 10;
    Helper()->nBFcnt = 11;
    for (engine::MenuItem* b : Buttons()) b->setEnabled(false);
    game->EnableBtn(0);
    for (engine::MenuItem* b : Buttons()) EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(HostCalls("AchievementsClear", "11"), 1);
    EXPECT_EQ(Helper()->nBF, 20);
    EXPECT_EQ(Helper()->nBFcnt, 12);
    // Floor 57 is beyond several milestones, yet one call moves nBF by a single step of 10: 10 to
    // 20 with achievement 11, then 20 to 30 with achievement 12.
    game->EnableBtn(0);
    EXPECT_EQ(HostCalls("AchievementsClear", "12"), 1);

    // Floor 5 lies below the next milestone of 30, so this call must leave nBF where the second
    // one put it.
    Stage()->nNowB = 5;
    game->EnableBtn(0);
    EXPECT_EQ(Helper()->nBF, 30);
}

}  // namespace
