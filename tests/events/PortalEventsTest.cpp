// The portal events of the crossing helpers, the gifts, the dog and the eggs
// on a small battle.
#include <gtest/gtest.h>

#include <functional>

#include "EventFixture.h"
#include "events/EventSupport.h"
#include "state/records/StageData.h"
#include "state/rules/StageManager.h"

using engine::Size;
using engine::Vec2;

// Drives the portal's events by calling them straight on the game, with no portal or tap involved,
// then moves time in steps and reads what is left in arAttack. The events form chains: a used-up
// or still running event hands over to another, so the same call gives different results on its
// second run. The bUsed flags and bPuppyShield hold that state, which is why the order of calls
// inside a test matters. Enemies are added before the event, since it acts on those it finds.
class PortalEventsTest : public EventFixture {
  protected:
    std::string LastAttackImage() const {
        auto v = AttackImages();
        return v.empty() ? "" : v.back();
    }
    int LastAttackTag() const {
        // An empty list answers -1, so a missing attack shows up as a wrong tag; without this the
        // index below would be count minus one of nothing.
        if (game->arAttack->count() == 0) return -1;
        return dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(game->arAttack->count() - 1))
            ->getTag();
    }
};

// No time passes between the calls, so the earlier figures are still in the list and the fourth
// call leaves four objects. Each call finds its own event used and moves one link down the chain.
TEST_F(PortalEventsTest, SpearThreeTimesRunsSpearFlyerSoccerThenConfusedEnemy) {
    game->MSpear();
    EXPECT_EQ(LastAttackImage(), "spear_man1.png");
    game->MSpear();
    EXPECT_EQ(LastAttackImage(), "m_plain_basic.png");
    game->MSpear();
    // rfind with position 0 is a prefix test: it gives 0 only when the name starts with this text,
    // so the digits after it may vary.
    EXPECT_EQ(LastAttackImage().rfind("defanceman_0", 0), 0u) << LastAttackImage();
    EXPECT_TRUE(game->bUsedSpear && game->bUsedPlain && game->bUsedSoccer);
    game->MSpear();
    EXPECT_EQ(LastAttackTag(), kAttackBigUndead);
    EXPECT_EQ(game->arAttack->count(), 4u);
    // Every figure is an attack object of tag 14 but the confused enemy.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(i))->getTag(),
                  kAttackHelperFigure);
}

TEST_F(PortalEventsTest, CrossingFiguresLeaveAtTheirPathsEnd) {
    struct Row {
        std::function<void(Game*)> start;
        float seconds;
    };
    // spear 5.2 s, flyer 0.5 + 0.5 + 1, soccer 0.5 + 0.2 + 3, confused 0.5 + 1.5 + 2 after its 0.7 s move
    const Row rows[] = {{[](Game* g) { g->MSpear(); }, 5.2f},
                        {[](Game* g) { g->MPlain(); }, 2.0f},
                        {[](Game* g) { g->MSoccer(); }, 3.7f},
                        {[](Game* g) { g->MCallUndead(false); }, 4.2f}};
    // The rows share one game. A row can expect exactly one object because the figure of the row
    // before has already left the list.
    for (const Row& row : rows) {
        row.start(game);
        ASSERT_EQ(game->arAttack->count(), 1u);
        auto* fig = dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(0));
        // Holds a reference past the figure's removal from arAttack; without it the parent check
        // at the end could read a freed node.
        engine::RefPtr<engine::Node> keep(fig);
        // Brackets the leaving time by 0.1 s on both sides: for the spear the figure must be there
        // at 5.1 s and gone at 5.3 s.
        StepSeconds(row.seconds - 0.1f);
        EXPECT_EQ(game->arAttack->count(), 1u) << row.seconds;
        StepSeconds(0.2f);
        EXPECT_EQ(game->arAttack->count(), 0u) << row.seconds;
        EXPECT_EQ(fig->getParent(), nullptr);
    }
}

TEST_F(PortalEventsTest, ConfusedEnemyComesFromAnotherWorld) {
    StageData* stage = StageManager::CreateInstance()->pStageData;
    for (int floor : {1, 35, 101}) {
        stage->nNowB = floor;
        // The world of the floor, ten floors to a world: floor 1 gives 1, floor 35 gives 34 / 10 +
        // 1 = 4 and floor 101 gives 11.
        const int c = floor == 101 ? 11 : (floor - 1) / 10 + 1;
        // The enemy's look may differ from draw to draw, so twelve are checked per floor, big on
        // even rounds and small on odd ones.
        for (int i = 0; i < 12; ++i) {
            game->arAttack->removeAllObjects();
            game->MCallUndead(i % 2 == 0);
            ASSERT_EQ(game->arAttack->count(), 1u);
            auto* s = dynamic_cast<engine::Sprite*>(game->arAttack->objectAtIndex(0));
            std::string name = s->getImageName();
            const bool big = i % 2 == 0;
            EXPECT_EQ(s->getTag(), big ? kAttackBigUndead : kAttackSmallUndead);
            EXPECT_EQ(name.rfind(big ? "Big_Undead" : "Undead", 0), 0u) << name;
            int w = 0, t = 0, v = 0;
            // Skips the prefix, 10 letters for "Big_Undead" and 6 for "Undead", and reads the
            // three numbers behind it. The first is the world, which must not be the current one.
            ASSERT_EQ(std::sscanf(name.c_str() + (big ? 10 : 6), "%d_%d_%d", &w, &t, &v), 3) << name;
            EXPECT_NE(w, c) << name;
            EXPECT_GE(w, 1);
            EXPECT_LE(w, 11);
            // The third number goes up to 3, but only to 2 when the second number is 3.
            EXPECT_LE(v, t == 3 ? 2 : 3) << name;
            EXPECT_TRUE(s->isFlipX());
        }
    }
}

TEST_F(PortalEventsTest, FreeDiamondsPayAtOnceAndRefreshLater) {
    const int gems = Money().nCash;
    game->MGetDia(Vec2(100, 300), Size(80, 100));
    const int n = Money().nCash - gems;
    EXPECT_TRUE(n == 2 || n == 3) << n;
    EXPECT_EQ(CountImage("Diamond.png"), n);
    EXPECT_EQ(game->arAttack->count(), 0u) << "diamonds hit nothing";
    // The wait grows with the number of diamonds, by 0.2 s each: 1.7 s for two, 1.9 s for three.
    StepSeconds(0.3f + 0.2f * n + 1.0f);
    EXPECT_EQ(CountImage("Diamond.png"), 0);
    // A second draw becomes a big confused enemy and pays nothing.
    game->MGetDia(Vec2(100, 300), Size(80, 100));
    // Still measured from the gems before the first gift, so an unchanged difference of n proves
    // the second call paid nothing.
    EXPECT_EQ(Money().nCash - gems, n);
    EXPECT_EQ(LastAttackTag(), kAttackBigUndead);
}

TEST_F(PortalEventsTest, BubblesCarryOffSmallEnemiesWithoutAKill) {
    UndeadItem* small = AddEnemy(UNDEAD_SMALL2, 300);
    UndeadItem* big = AddEnemy(UNDEAD_BIG, 330);
    // The array drops the small enemy once it has been carried off; this reference keeps the
    // pointer valid for the later lookups.
    engine::RefPtr<UndeadItem> keep(small);
    const double kills = game->pLogic->nKill;
    game->MBubble();
    EXPECT_TRUE(game->bUsedBubble);
    // The enemy stops being active at once but stays in arUndead until its flight is over, so the
    // two are checked at different times.
    EXPECT_FALSE(small->bActive);
    EXPECT_TRUE(big->bActive);
    EXPECT_NE(SpriteOf(big)->getActionByTag(SpeedActionTag), nullptr) << "big enemies keep walking";
    StepSeconds(11.0f);
    EXPECT_FALSE(game->arUndead->containsObject(small));
    EXPECT_TRUE(game->arUndead->containsObject(big));
    EXPECT_EQ(game->pLogic->nKill, kills);
    // A second bubble event is a small confused enemy.
    game->MBubble();
    EXPECT_EQ(LastAttackTag(), kAttackSmallUndead);
}

TEST_F(PortalEventsTest, BubblesWithNoSmallEnemyStillRun) {
    game->MBubble();
    EXPECT_TRUE(game->bUsedBubble);
    // An empty list shows that a first bubble event without a target does not turn into a confused
    // enemy; it is simply spent.
    EXPECT_EQ(game->arAttack->count(), 0u);
}

TEST_F(PortalEventsTest, GuardDogShieldsFiveSecondsAndFallsBackWhileUp) {
    game->MPuppy();
    EXPECT_TRUE(game->bPuppyShield);
    EXPECT_EQ(game->arAttack->count(), 0u) << "the dog hits nothing";
    // Drawn again while the shield is up: bubbles.
    game->MPuppy();
    EXPECT_TRUE(game->bUsedBubble);
    StepSeconds(4.9f);
    EXPECT_TRUE(game->bPuppyShield);
    StepSeconds(0.2f);
    // 5.1 s have passed since the dog came, and 4.9 s at the check before, so the shield ends
    // between the two.
    EXPECT_FALSE(game->bPuppyShield);
    // And after it the dog can come again.
    game->MPuppy();
    // Unlike the other helpers here the dog is not spent by one use; only a shield that is still
    // up diverts the call.
    EXPECT_TRUE(game->bPuppyShield);
}

TEST_F(PortalEventsTest, EggsFlyToEveryEnemyAndTheNinthReusesTheFirstLook) {
    std::vector<UndeadItem*> foes;
    // Nine enemies, one more than there are egg pictures: egg i shows picture i % 8 + 1, so index
    // 7 gives 08 and index 8 gives 01 again.
    for (int i = 0; i < 9; ++i) foes.push_back(AddEnemy(UNDEAD_SMALL1, 150 + 20.0f * i));
    game->MRice(Vec2(100, 300), Size(80, 100));
    auto images = AttackImages();
    ASSERT_EQ(images.size(), 9u);
    EXPECT_EQ(images[0], "rice_01.png");
    EXPECT_EQ(images[7], "rice_08.png");
    EXPECT_EQ(images[8], "rice_01.png");
    for (engine::RefObject* o : game->arAttack->items())
        EXPECT_EQ(dynamic_cast<engine::Node*>(o)->getTag(), kAttackHelperCreature);
    // Egg 0 reaches its enemy's spot 0.5 s + 0.3 s later.
    auto* first = dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(0));
    // The landing spot is half a sprite width to the right of the enemy's position, at the same
    // height. It is taken before time moves.
    const engine::Vec2 target(
        SpriteOf(foes[0])->getPositionX() + SpriteOf(foes[0])->getContentSize().width / 2,
        SpriteOf(foes[0])->getPositionY());
    // Put out of action and stopped, so the enemy does not walk on while its egg is in the air.
    foes[0]->bActive = false;
    SpriteOf(foes[0])->stopAllActions();
    // Just past the 0.8 s of flight. The egg is still in the list here, so the pointer to it can
    // be used.
    StepSeconds(0.85f);
    EXPECT_NEAR(first->getPositionX(), target.x, 6);
    StepSeconds(4.0f);
    EXPECT_EQ(game->arAttack->count(), 0u);
    // The egg falls back to the guard dog.
    game->MRice(Vec2(100, 300), Size(80, 100));
    EXPECT_TRUE(game->bPuppyShield);
}

TEST_F(PortalEventsTest, EggsWithNoEnemyOnlyPuff) {
    game->MRice(Vec2(100, 300), Size(80, 100));
    // The event counts as used even though there was nobody to throw at.
    EXPECT_TRUE(game->bUsedRice);
    EXPECT_EQ(game->arAttack->count(), 0u);
}
