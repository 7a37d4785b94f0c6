// Hit points and mana: the HUD bars, clamps and tints, the mana tick, heals,
// the one-time mana button and the two curses.

#include <gtest/gtest.h>

#include "FightFixture.h"

namespace {

// Tests write hit points and mana straight into the logic's fHP and fMP, or run the battle's own
// charge, use, heal and curse methods. They then read back the pool, the bar's text and fill, and
// the labels floating over the heroes. A direct write does not redraw the bar, so UpdateHP or
// UpdateMP follows it, and the clock is stepped 0.25 s before a bar is read.
class HpMpTest : public FightFixture {
  protected:
    // The result of each lookup is used unchecked, so a battle must be open before this or BarText
    // is called.
    engine::Node* Fill(int group) { return game->getChildByTag(group)->getChildByTag(30); }
    std::string BarText(int group) {
        return game->getChildByTag(group)->getChildByTag<engine::LabelTTF>(40)->getString();
    }
};

TEST_F(HpMpTest, BarsFollowTheirValuesWithWarningTints) {
    StartBattle();
    struct Case {
        bool hp;
        float value;
        const char* text;
        engine::Color3B fill;
    } cases[] = {
        {true, 100.0f, "100/500", engine::Color3B(255, 255, 255)},  // max / 5 is not red
        {true, 99.9f, "99/500", engine::Color3B(255, 0, 0)},
        {false, 24.9f, "24/100", engine::Color3B(0, 0, 0)},  // less than one action
        {false, 25.9f, "25/100", engine::Color3B(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int group = c.hp ? kTagHpGroup : kTagMpGroup;
        (c.hp ? Logic()->fHP : Logic()->fMP) = c.value;
        c.hp ? game->UpdateHP() : game->UpdateMP();
        StepSeconds(0.25f);
        EXPECT_EQ(BarText(group), c.text);
        EXPECT_EQ(Fill(group)->getColor(), c.fill);
        // The fill scales with the exact value while the text drops the fraction: 99.9 of 500
        // gives a scale of 0.1998 under the text "99/500".
        EXPECT_NEAR(Fill(group)->getScaleX(), c.value / (c.hp ? 500.0f : 100.0f), 1e-3);
    }
}

TEST_F(HpMpTest, TheNextBattleOpensWithItsOwnValues) {
    // The last battle's bar labels go back to the label pool showing the
    // values they ended with; the next battle's bars show its own values.
    StartBattle();
    Logic()->fHP = 0;
    Logic()->fMP = 30;
    game->UpdateHP();
    game->UpdateMP();
    StepSeconds(0.25f);
    EXPECT_EQ(BarText(kTagHpGroup), "0/500");
    EXPECT_EQ(BarText(kTagMpGroup), "30/100");
    // Swapping in an empty scene and stepping the clock ends the first battle, so its labels are
    // released before the second one asks for its own.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    StepSeconds(0.1f);
    StartBattle();
    EXPECT_EQ(BarText(kTagHpGroup), "500/500");
    EXPECT_EQ(BarText(kTagMpGroup), "100/100");
}

TEST_F(HpMpTest, ChangesClampToTheirPools) {
    StartBattle();
    Logic()->fMP = 99.5f;
    // From 99.5 one charge would pass the maximum and stops at 100; the second shows that a full
    // pool stays put.
    game->ChargeMP(0);
    EXPECT_FLOAT_EQ(Logic()->fMP, 100.0f);
    game->ChargeMP(0);
    EXPECT_FLOAT_EQ(Logic()->fMP, 100.0f);

    Logic()->fMP = 10;
    // The action costs 25 and only 10 is left. The pool stops at 0, yet the label shows the full
    // cost.
    game->UseMP(true);
    EXPECT_FLOAT_EQ(Logic()->fMP, 0.0f);
    EXPECT_EQ(Labels(game->pKnight), std::vector<std::string>{"-25"});

    game->ChargeHP(10000);
    EXPECT_FLOAT_EQ(Logic()->fHP, 500.0f);
    game->UseHP(10000);
    EXPECT_FLOAT_EQ(Logic()->fHP, 0.0f);
    StepSeconds(0.25f);
    EXPECT_EQ(BarText(kTagHpGroup), "0/500");

    // A maximum of 0 leaves an empty bar, not a division by zero.
    Stat(HERO_DATA_MP, 0);
    game->ChargeMP(0);
    StepSeconds(0.25f);
    EXPECT_FLOAT_EQ(Logic()->fMP, 0.0f);
    EXPECT_FLOAT_EQ(Fill(kTagMpGroup)->getScaleX(), 0.0f);
}

TEST_F(HpMpTest, HealStepIsHalfTheHealValuePlusOne) {
    StartBattle();
    // The halving drops the fraction: 1 / 2 + 1 = 1 and 9 / 2 + 1 = 5.
    for (auto [heal, step] : {std::pair{1, 1}, std::pair{9, 5}}) {
        Stat(HERO_DATA_W_HEAL, heal);
        // Starting at 100 of 500 keeps the clamp from hiding the size of the step.
        Logic()->fHP = 100;
        game->HealMagicReal(nullptr);
        EXPECT_FLOAT_EQ(Logic()->fHP, 100.0f + step);
        EXPECT_EQ(Labels(game->pKnight).back(), "+" + std::to_string(step));
    }
}

TEST_F(HpMpTest, HitPointCurseExamples) {
    StartBattle();
    struct Case {
        int max;
        float hp;
        int draw;
        int quarter;  // the range asked of the draw
        float left;
        const char* shown;
    } cases[] = {
        {40, 5, 7, 10, 10, "-30"},  // the draw is above his HP: r - q, then 10
        {40, 5, 3, 10, 10, "-30"},  // below 10: 10, a gain
        {1000, 1000, 180, 250, 180, "-820"},
        {2, 2, 1, 1, 2, "-0"},  // a quarter below 1 draws from 1; never above the maximum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Stat(HERO_DATA_M_HP, c.max);
        Logic()->fHP = c.hp;
        int asked = -1;
        // The stub notes the range it was asked for and returns the row's draw, which makes the
        // outcome exact. If no draw were made, asked would stay -1.
        fight::SetRandomSource([&](bool, int n) {
            asked = n;
            return c.draw;
        });
        game->MKnightHPCrash(0);
        EXPECT_EQ(asked, c.quarter);
        EXPECT_FLOAT_EQ(Logic()->fHP, c.left);
        // The label is the maximum less what is left, not the change: 5 of 40 rises to 10 and
        // still reads "-30".
        EXPECT_EQ(Labels(game->pKnight).back(), c.shown);
    }
}

TEST_F(HpMpTest, ManaCurseEmptiesThePoolAndShowsTheMaximum) {
    StartBattle();
    Logic()->fMP = 60;
    game->MMPCrash(0);
    EXPECT_FLOAT_EQ(Logic()->fMP, 0.0f);
    // The label shows the maximum of 100 although 60 was lost.
    EXPECT_EQ(Labels(game->pWizard), std::vector<std::string>{"-100"});
    StepSeconds(0.25f);
    EXPECT_EQ(BarText(kTagMpGroup), "0/100");
}

TEST_F(HpMpTest, ManaButtonWorksOncePerBattle) {
    // The unlock is set before the battle opens, as the button is built with it.
    Energy()->bHasMana = true;
    StartBattle();
    engine::MenuItem* mana = nullptr;
    for (engine::Node* n : game->pMagicBtn->getParent()->getChildren())
        if (n->describeContent().find("mana_btn.png") != std::string::npos)
            mana = dynamic_cast<engine::MenuItem*>(n);
    ASSERT_NE(mana, nullptr);
    EXPECT_FLOAT_EQ(mana->getPositionY(),
                    game->pMagicBtn->getPositionY() + game->pMagicBtn->getContentSize().height + 2);

    Logic()->fMP = 10;
    // A tap during a pause must neither charge mana nor use up the button.
    game->bPause = true;
    Tap(mana);
    EXPECT_FLOAT_EQ(Logic()->fMP, 10.0f);
    EXPECT_TRUE(mana->isVisible());

    game->bPause = false;
    Tap(mana);
    EXPECT_FLOAT_EQ(Logic()->fMP, 100.0f);  // 160, clamped
    EXPECT_FALSE(mana->isVisible());
    EXPECT_FALSE(mana->isEnabled());

    // Mana is lowered again so that a second charge would show.
    Logic()->fMP = 10;
    Tap(mana);
    EXPECT_FLOAT_EQ(Logic()->fMP, 10.0f);
}

TEST_F(HpMpTest, NoManaButtonWithoutTheUnlock) {
    Energy()->bHasMana = false;
    StartBattle();
    // The mana button would sit beside the magic button, so a fifth child here would mean it was
    // built.
    EXPECT_EQ(game->pMagicBtn->getParent()->getChildrenCount(), 4u);
}

}  // namespace
