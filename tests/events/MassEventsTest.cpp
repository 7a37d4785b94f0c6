// Mass-effect events on a small battle: death, black hole, stopwatch, UFO,
// assassins, god and rain.
#include <gtest/gtest.h>

#include "EventFixture.h"
#include "events/EventSupport.h"
#include "platform/visuals/Particles.h"

// Fires one mass event at a time by calling its method on game directly, over enemies placed with
// AddEnemy, and moves time on with StepSeconds to look just before and just after a deadline.
// Results are read from the enemy records (nHP, bActive, bEventMark), from their sprites and from
// the flags on game. Setting a bUsed flag beforehand pushes an event into its fallback. Where the
// outcome is drawn at random, a test accepts either result or repeats the draw.
class MassEventsTest : public EventFixture {
  protected:
    // Gives -1 when no Speed action sits under the tag. That equals none of the factors 0.1, 1.0
    // and 2.0, so the comparison fails instead of crashing on null.
    float WalkSpeed(UndeadItem* u) {
        auto* sp = dynamic_cast<engine::Speed*>(SpriteOf(u)->getActionByTag(SpeedActionTag));
        return sp ? sp->getSpeed() : -1;
    }
};

TEST_F(MassEventsTest, DeathKillsKindsOneToFourInTwoWaves) {
    UndeadItem* foes[6];
    for (int k = 1; k <= 6; ++k) foes[k - 1] = AddEnemy(k, 150 + 30.0f * k);
    game->MDeath();
    EXPECT_TRUE(game->bUsedDeath);
    // A skull over every small and big enemy, none over the large one and the dark girl.
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(SpriteOf(foes[k - 1])->getChildrenCount() > 0, k <= 4) << "kind " << k;
    // Taken out of play and standing still, the enemies must still be killed by the event: bActive
    // false does not spare a record.
    for (UndeadItem* u : foes) u->bActive = false, SpriteOf(u)->stopAllActions();
    StepSeconds(0.9f);
    for (UndeadItem* u : foes) EXPECT_GT(u->nHP, 0);
    StepSeconds(0.2f);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(foes[k - 1]->nHP == 0, k <= 4) << "kind " << k;
    // A newcomer between the waves dies in the second one.
    UndeadItem* late = AddEnemy(UNDEAD_BIG, 300);
    late->bActive = false;
    SpriteOf(late)->stopAllActions();
    StepSeconds(1.0f);
    EXPECT_GT(SpriteOf(late)->getChildrenCount(), 0u) << "its own skull";
    // The first wave fell between 0.9 s and 1.1 s. The newcomer came at 1.1 s, has its skull by
    // 2.1 s and must be dead by 3.2 s.
    StepSeconds(1.1f);
    EXPECT_EQ(late->nHP, 0);
}

TEST_F(MassEventsTest, SecondDeathIsGuardDogOrBigConfusedEnemy) {
    game->bUsedDeath = true;
    for (int i = 0; i < 6; ++i) {
        game->bPuppyShield = false;
        game->arAttack->removeAllObjects();
        game->MDeath();
        const bool dog = game->bPuppyShield;
        const bool big =
            game->arAttack->count() == 1 &&
            dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(0))->getTag() == kAttackBigUndead;
        // Unequal means exactly one of the two: getting neither fails as surely as getting both.
        EXPECT_NE(dog, big);
    }
}

TEST_F(MassEventsTest, FallbackChainsOfTheMassEvents) {
    game->bUsedWatch = true;
    game->MWatch();  // becomes the black hole
    EXPECT_TRUE(game->bUsedBlackHole);
    ASSERT_EQ(game->arAttack->count(), 1u);
    EXPECT_EQ(dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(0))->getTag(), kAttackBlackHole);
    // No flag is set by hand here: the MWatch call above has already used up the black hole, so
    // the order of the two calls matters.
    game->MBlackHole();  // becomes death
    EXPECT_TRUE(game->bUsedDeath);

    game->bUsedAssassin = true;
    game->MAssassin();
    EXPECT_TRUE(game->bUsedBubble);
    game->bUsedGod = true;
    game->MGod();
    EXPECT_TRUE(game->bUsedMurder);
    game->bUsedRain = true;
    game->MRain();
    EXPECT_TRUE(game->bUsedCatDog);
    game->bUsedUFO = true;
    game->MUFO(engine::Vec2(100, 300), engine::Size(80, 100));
    EXPECT_TRUE(game->bUsedTaekwondo);
    EXPECT_FALSE(game->bUFOMode);
}

TEST_F(MassEventsTest, StopwatchSpeedsForFiveSecondsNewcomersIncluded) {
    // r 1..4 is fast (2.0), r 5..10 slow (0.1): both come up over a few draws.
    bool sawFast = false, sawSlow = false;
    // If the ten values of r are equally likely, twelve draws all miss the fast one with a chance
    // of 0.6 to the 12th, about 0.2 %.
    for (int i = 0; i < 12 && !(sawFast && sawSlow); ++i) {
        // With the flag left set, the second round would give the black hole instead of a
        // stopwatch.
        game->bUsedWatch = false;
        UndeadItem* before = AddEnemy(UNDEAD_SMALL1, 300);
        game->MWatch();
        const float f = game->pLogic->fSpeed;
        EXPECT_TRUE(f == 0.1f || f == 2.0f) << f;
        (f < 1 ? sawSlow : sawFast) = true;
        EXPECT_FLOAT_EQ(WalkSpeed(before), f);
        StepSeconds(2.0f);
        UndeadItem* newcomer = AddEnemy(UNDEAD_SMALL2, 320);
        EXPECT_FLOAT_EQ(WalkSpeed(newcomer), f) << "made at the changed factor";
        StepSeconds(2.9f);
        EXPECT_FLOAT_EQ(game->pLogic->fSpeed, f);
        StepSeconds(0.2f);
        EXPECT_FLOAT_EQ(game->pLogic->fSpeed, 1.0f);
        EXPECT_FLOAT_EQ(WalkSpeed(before), 1.0f);
        EXPECT_FLOAT_EQ(WalkSpeed(newcomer), 1.0f);
        StepSeconds(1.5f);
    }
    EXPECT_TRUE(sawFast);
    EXPECT_TRUE(sawSlow);
}

TEST_F(MassEventsTest, UfoShrinksUnmarkedEnemiesAndNewcomersThenRestores) {
    UndeadItem* a = AddEnemy(UNDEAD_SMALL1, 300);
    UndeadItem* marked = AddEnemy(UNDEAD_SMALL1, 340);
    // The mark makes the event pass this enemy over, so its scale stays 1.0 while the other one
    // shrinks; the mark itself is gone by the end.
    marked->bEventMark = true;
    game->MUFO(engine::Vec2(100, 300), engine::Size(80, 100));
    EXPECT_TRUE(game->IsUFO_Mode());
    StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(SpriteOf(a)->getScale(), 0.6f);
    EXPECT_FLOAT_EQ(SpriteOf(marked)->getScale(), 1.0f);
    UndeadItem* late = AddEnemy(UNDEAD_SMALL2, 320);
    StepSeconds(1.15f);  // the top bar's one-second tick shrinks the newcomer
    EXPECT_FLOAT_EQ(SpriteOf(late)->getScale(), 0.6f);
    StepSeconds(3.25f);
    EXPECT_FALSE(game->IsUFO_Mode());
    StepSeconds(0.4f);
    for (UndeadItem* u : {a, marked, late}) {
        EXPECT_FLOAT_EQ(SpriteOf(u)->getScale(), 1.0f);
        EXPECT_FALSE(u->bEventMark);
    }
}

TEST_F(MassEventsTest, AssassinsStopSmallAndBigThenKillThemWithOneStep) {
    UndeadItem* small = AddEnemy(UNDEAD_SMALL3, 250);
    UndeadItem* big = AddEnemy(UNDEAD_BIG, 300);
    UndeadItem* large = AddEnemy(UNDEAD_LARGE, 340);
    game->MAssassin();
    EXPECT_FALSE(small->bActive);
    EXPECT_FALSE(big->bActive);
    EXPECT_TRUE(large->bActive);
    EXPECT_EQ(CountImage("Ninja_1.png") + CountImage("Ninja_2.png"), 2);
    StepSeconds(1.2f);
    EXPECT_GT(small->nHP, 0);
    // The kill step itself is the battle's; the mark is what the event sets.
    engine::RefPtr<UndeadItem> keepSmall(small), keepBig(big);
    // 1.4 s in all. The two RefPtrs keep the records readable here even if the kill takes them out
    // of arUndead.
    StepSeconds(0.2f);
    EXPECT_EQ(small->nHP, 0);
    EXPECT_EQ(big->nHP, 0);
    EXPECT_GT(large->nHP, 0);
}

TEST_F(MassEventsTest, GodTurnsSmallEnemiesInThreeWavesThenStops) {
    UndeadItem* s1 = AddEnemy(UNDEAD_SMALL1, 250);
    UndeadItem* big = AddEnemy(UNDEAD_BIG, 300);
    engine::RefPtr<UndeadItem> keep(s1);
    const double kills = game->pLogic->nKill;
    game->MGod();
    EXPECT_EQ(game->nGodRuns, 0);
    StepSeconds(1.05f);
    EXPECT_EQ(game->nGodRuns, 1);
    EXPECT_FALSE(s1->bActive);
    EXPECT_TRUE(big->bActive) << "big enemies are never turned";
    UndeadItem* s2 = AddEnemy(UNDEAD_SMALL2, 330);
    StepSeconds(1.0f);
    EXPECT_EQ(game->nGodRuns, 2);
    EXPECT_FALSE(s2->bActive);
    StepSeconds(2.0f);
    // One run a second: 1 at 1.05 s, 2 at 2.05 s, 4 at 4.05 s. Two seconds later the count is
    // still 4, and s3, added after the fourth run, stays in play.
    EXPECT_EQ(game->nGodRuns, 4);
    UndeadItem* s3 = AddEnemy(UNDEAD_SMALL2, 330);
    StepSeconds(2.0f);
    EXPECT_EQ(game->nGodRuns, 4) << "the timer unscheduled itself";
    EXPECT_TRUE(s3->bActive);
    EXPECT_EQ(game->pLogic->nKill, kills);
}

TEST_F(MassEventsTest, RainReplacesTheWeatherAndHurtsNobody) {
    UndeadItem* u = AddEnemy(UNDEAD_SMALL1, 300);
    game->SnowEffect();
    ASSERT_NE(game->getChildByTag(events::kTagWeather), nullptr);
    EXPECT_STREQ(game->getChildByTag(events::kTagWeather)->kindName(), "ParticleSnow");
    game->MRain();
    // The snow carried the same tag, so a count of 2 would mean that the rain had joined it rather
    // than replaced it.
    EXPECT_EQ(CountTag(events::kTagWeather), 1);
    EXPECT_STREQ(game->getChildByTag(events::kTagWeather)->kindName(), "ParticleRain");
    EXPECT_EQ(game->arAttack->count(), 0u);
    EXPECT_EQ(u->nHP, u->nMaxHP);
}

TEST_F(MassEventsTest, AssassinsKillOutOfPlayRecordsEvenWithoutTheirSprite) {
    // No enemy for the ninjas: only the banner. An out-of-play record with no
    // sprite (an animal running off, say) still dies at 1.3 s; a large one not.
    auto* gone = new UndeadItem();
    gone->nID = 900;
    gone->nType = UNDEAD_SMALL2;
    gone->nHP = gone->nMaxHP = 50;
    gone->bActive = false;
    game->arUndead->addObject(gone);
    // The array holds its own reference, so this drops the one from new and leaves the array as
    // owner.
    gone->release();
    UndeadItem* large = AddEnemy(UNDEAD_LARGE, 340);
    large->bActive = false;
    game->MAssassin();
    EXPECT_EQ(CountImage("Ninja_1.png"), 0);
    StepSeconds(1.4f);
    EXPECT_EQ(gone->nHP, 0);
    EXPECT_GT(large->nHP, 0);
}

TEST_F(MassEventsTest, GodLeavesEnemiesAlreadyOutOfPlay) {
    UndeadItem* out = AddEnemy(UNDEAD_SMALL1, 250);
    out->bActive = false;
    game->MGod();
    StepSeconds(1.1f);
    // bActive was false before the event and proves nothing here, so the walk action still being
    // there is the evidence.
    EXPECT_EQ(SpriteOf(out)->getActionByTag(SpeedActionTag) != nullptr, true)
        << "its walk goes on, not turned";
}
