// The heroes: the set-up of a floor battle (forms, pet, first battle or not),
// their places after the entrance, the poses and the mini-game set-ups.

#include <gtest/gtest.h>

#include "FightFixture.h"
#include "platform/visuals/Animation.h"

namespace {

// Each test stores the chosen hero forms, speed and save flags, starts a battle or a mini-game
// from them, and checks the images, places and animations that result. The settings sit in shared
// objects that set-up reads, so they must be written before the battle starts. Pose changes are
// tested by calling the action on a running battle and reading the hero's position or current
// animation. Loops that start several battles reset the director after each case.
class HeroesTest : public FightFixture {};

// The knight falls back to form 1 for forms 0 and 9, while the wizard's form 9 gives the blank
// image. The first battle differs from later ones in three ways: it starts paused, shows the intro
// boss and keeps the buttons off.
TEST_F(HeroesTest, SetUpTable) {
    struct Case {
        bool first;
        bool pet;
        int knightForm;
        int wizardForm;
        const char* knightImage;
        const char* wizardImage;
    } cases[] = {
        {false, false, 1, 1, "F1_man_walk_1.png", "F1_woman_walk_1.png"},
        {true, true, 0, 3, "F1_man_walk_1.png", "F3_woman_walk_1.png"},
        {false, true, 5, 8, "F5_man_walk_1.png", "F8_woman_walk_1.png"},
        {false, false, 9, 9, "F1_man_walk_1.png", "blank.png"},  // the wizard has no fallback: a blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knightImage + std::string(" / ") + c.wizardImage);
        Helper()->BATTLE_S_G = !c.first;
        Energy()->bHasP = c.pet;
        Knight()->nSelectKnight = c.knightForm;
        Wizard()->nSelectMagic = c.wizardForm;
        // Raised here so that the check after the start proves the set-up lowers it.
        records::Helper()->bNewDungeon = true;
        StartBattle(false);
        // Only the entrance: no enemies walk in.
        game->unschedule(&Game::MakeUndead);
        game->unschedule(&Game::MakePrevUndead);
        game->unschedule(&Game::MakeBigUndead);

        EXPECT_EQ(game->pKnight->getImageName(), c.knightImage);
        EXPECT_EQ(game->pWizard->getImageName(), c.wizardImage);
        EXPECT_EQ(game->pPet != nullptr, c.pet);
        EXPECT_EQ(game->bPause, c.first);
        EXPECT_EQ(game->getChildByTag(kTagIntroBoss) != nullptr, c.first);
        EXPECT_FALSE(records::Helper()->bNewDungeon);
        for (engine::MenuItem* b : Buttons()) {
            // Buttons start disabled in both kinds of battle, but only a later battle lays the
            // cooldown cover over them.
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(CountImage(b, "CooTime_Cover.png"), c.first ? 0 : 1);
        }

        StepSeconds(2.8f);
        EXPECT_EQ(game->pKnight->getPosition(), engine::Vec2(90, 328));
        EXPECT_EQ(game->pWizard->getPosition(), engine::Vec2(15, 328));
        EXPECT_EQ(game->pWizard->getOpacity(), 255);
        if (c.pet) {
            EXPECT_EQ(game->pPet->getPosition().x, 50);
        }
        // In a later battle the buttons come on once the entrance is over. In the first battle
        // they stay off, as it is still paused.
        for (engine::MenuItem* b : Buttons()) EXPECT_EQ(b->isEnabled(), !c.first);
        // The portal has slid off the field (or been disposed of) 3.3 s in.
        StepSeconds(0.55f);
        for (engine::Node* n : game->getChildren())
            if (n->describeContent().rfind("portal", 0) == 0) {
                // If the portal is already gone the loop finds nothing and the check passes.
                // Otherwise its position plus its width may exceed the field's edge at 0 by no
                // more than half a unit.
                EXPECT_LE(n->getPositionX() + n->getContentSize().width, 0.5f);
            }
        engine::Director::getInstance()->reset();
    }
}

TEST_F(HeroesTest, KnightDefaultPlaceByForm) {
    StartBattle();
    for (auto [form, x] :
         {std::pair{1, 90.0f}, std::pair{0, 90.0f}, std::pair{2, 89.0f}, std::pair{8, 89.0f}}) {
        Knight()->nSelectKnight = form;
        // Moved away on both axes first, so the place found afterwards can only come from
        // HeroWalk. Forms 0 and 1 stand at 90, forms 2 and 8 one unit further left.
        game->pKnight->setPosition(200, 100);
        game->HeroWalk();
        EXPECT_EQ(game->pKnight->getPosition(), engine::Vec2(x, 328)) << "form " << form;
    }
}

TEST_F(HeroesTest, WalkFramesQuickenAtDoubleSpeedButTheHealPoseDoesNot) {
    StartBattle();
    // Finds the hero's untagged action and unwraps the endless repeat to reach the frame delay. It
    // returns -1 when the action is missing or of another type, which matches none of the expected
    // delays.
    auto delayOf = [](engine::Node* hero) {
        auto* forever = dynamic_cast<engine::RepeatForever*>(hero->getActionByTag(engine::kActionTagInvalid));
        auto* animate = forever ? dynamic_cast<engine::Animate*>(forever->getInnerAction()) : nullptr;
        return animate ? animate->getAnimation()->getDelayPerUnit() : -1.0f;
    };
    Energy()->bIsDouble = true;
    game->pKnight->stopAllActions();
    game->HeroWalk();
    game->HeroinWalk();
    EXPECT_FLOAT_EQ(delayOf(game->pWizard), 0.15f);
    // Double speed is still on here, so 0.2 shows that the heal pose ignores it, whereas the walk
    // had dropped to 0.15.
    game->HealAction();
    EXPECT_FLOAT_EQ(delayOf(game->pWizard), 0.2f);
    Energy()->bIsDouble = false;
    game->HeroinWalk();
    EXPECT_FLOAT_EQ(delayOf(game->pWizard), 0.2f);
}

TEST_F(HeroesTest, PoseFramesOfTheGameHelper) {
    // Takes a pointer to one of the helper's pose functions, lets it fill an empty animation, and
    // returns the frame names in playing order.
    auto frames = [](void (GameHelper::*fn)(engine::Animation*)) {
        engine::Animation* a = engine::Animation::create();
        (records::Helper()->*fn)(a);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < a->frameCount(); ++i) out.push_back(a->frameNameAt(i));
        return out;
    };
    // An out-of-range form must give the same frames as form 1. The two lists are compared whole
    // because the length varies by form: eight frames for form 1 but three for form 6.
    Knight()->nSelectKnight = 9;
    const auto outside = frames(&GameHelper::KnightAniShortAtk);
    Knight()->nSelectKnight = 1;
    EXPECT_EQ(outside, frames(&GameHelper::KnightAniShortAtk));
    ASSERT_EQ(outside.size(), 8u);
    EXPECT_EQ(outside.front(), "F1_man_shortatk_1_1.png");
    Knight()->nSelectKnight = 6;
    EXPECT_EQ(frames(&GameHelper::KnightAniShortAtk),
              (std::vector<std::string>{"F6_man_shortatk_1.png", "F6_man_shortatk_2.png",
                                        "F6_man_shortatk_3.png"}));
    Wizard()->nSelectMagic = 3;
    EXPECT_EQ(frames(&GameHelper::WizardAniHeal),
              (std::vector<std::string>{"F3_woman_heal_1.png", "F3_woman_heal_2.png"}));
}

// The guide appears up to a best of 15 and is gone at 16. A negative best counts as a new player
// and is stored back as 0, while a very large one stays as it is.
TEST_F(HeroesTest, KickGameGuideShowsForNewPlayersOnly) {
    struct Case {
        int best;
        bool guide;
        int stored;  // the best afterwards: above the display range it is kept
    } cases[] = {{0, true, 0}, {15, true, 15}, {16, false, 16}, {100000, false, 100000}, {-3, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        Helper()->Ms = c.best;
        StartBattle();
        game->MakeMiniManHero();
        EXPECT_EQ(CountImage(game, "ManGameGuide.png"), c.guide ? 1 : 0);
        for (engine::Node* n : game->getChildren()) {
            if (n->describeContent() != "ManGameGuide.png") continue;
            EXPECT_EQ(n->getZOrder(), 5);  // under the knight, who stands in front of it
            EXPECT_LT(n->getZOrder(), game->pKnight->getZOrder());
        }
        EXPECT_EQ(Helper()->Ms, c.stored);
        ASSERT_NE(game->pStunMark, nullptr);
        // The stun mark is created together with the hero but stays hidden at first.
        EXPECT_FALSE(game->pStunMark->isVisible());
        StepSeconds(2.8f);
        // The target depends on the sprite's width, so a wider knight image ends up further left.
        EXPECT_FLOAT_EQ(game->pKnight->getPositionX(), 197 - game->pKnight->getContentSize().width / 2);
        engine::Director::getInstance()->reset();
    }
}

TEST_F(HeroesTest, JumpGameWizardWalksToHerPlace) {
    StartBattle();
    game->MakeMiniWoManHero();
    StepSeconds(2.9f);
    // Her place here is 50, not the 15 she takes in a floor battle, although the height is the
    // same.
    EXPECT_EQ(game->pWizard->getPosition(), engine::Vec2(50, 328));
}

}  // namespace
