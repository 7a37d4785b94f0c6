// The mystery portal on a battle layer: spawn, drift, tap and dispatch.
#include <gtest/gtest.h>

#include "EventFixture.h"
#include "platform/visuals/Menu.h"

using engine::Size;
using engine::Vec2;

namespace {

// Follows a portal through its life: MakeMPotal puts a menu with one item on the game, and the
// portal then goes by a tap, by running out of time or by a direct MPotalDone. The tests hand the
// item straight to DoingMPotal instead of sending a touch. bPortalOn and pPortal tell whether one
// is showing, while the helper's MPotal and nM decide which event a tap starts. This lookup gives
// null when no portal is up.
engine::MenuItem* PortalItem(Game* g) {
    engine::Node* menu = g->getChildByTag(kTagMysteryPortal);
    if (!menu || menu->getChildren().empty()) return nullptr;
    return dynamic_cast<engine::MenuItem*>(menu->getChildren().front());
}

}  // namespace

class PortalTest : public EventFixture {};

TEST_F(PortalTest, SpawnsOverTheDeadEnemyOnceAtATime) {
    game->nPortalCount = 1;
    game->MakeMPotal(Vec2(200, 328), Size(60, 80));
    ASSERT_TRUE(game->bPortalOn);
    EXPECT_EQ(game->nPortalCount, 2);
    engine::MenuItem* item = PortalItem(game);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(game->pPortal, item);
    // Centred on the dead enemy: 200 + 60 / 2 = 230, less half the item's own width.
    EXPECT_FLOAT_EQ(item->getPositionX(), 230 - item->getContentSize().width / 2);
    EXPECT_FLOAT_EQ(item->getPositionY(), 328);
    EXPECT_EQ(item->getOpacity(), 0);

    // A second due mark while it shows is dropped: nothing grows.
    game->MakeMPotal(Vec2(10, 328), Size(60, 80));
    // The count went from 1 to 2 with the first portal and must not move for a dropped one, just
    // as no second menu may appear.
    EXPECT_EQ(game->nPortalCount, 2);
    EXPECT_EQ(CountTag(kTagMysteryPortal), 1);

    // Risen by 80 after 1 s, then drifting left.
    StepSeconds(1.0f);
    // 328 + 80 = 408, with the item fully faded in by then.
    EXPECT_NEAR(item->getPositionY(), 408, 0.5);
    EXPECT_EQ(item->getOpacity(), 255);
}

TEST_F(PortalTest, UntappedPortalLeavesAfterSixSecondsOrThreeInFastMode) {
    for (bool fast : {false, true}) {
        // The double speed flag halves the portal's life, so the checks fall at 5.9 s and 6.1 s
        // normally, at 2.9 s and 3.1 s in fast mode.
        energy()->bIsDouble = fast;
        const int before = helper()->MPotal;
        game->MakeMPotal(Vec2(200, 328), Size(60, 80));
        const float life = fast ? 3.0f : 6.0f;
        StepSeconds(life - 0.1f);
        EXPECT_TRUE(game->bPortalOn) << fast;
        StepSeconds(0.2f);
        EXPECT_FALSE(game->bPortalOn) << fast;
        EXPECT_EQ(game->pPortal, nullptr);
        EXPECT_EQ(CountTag(kTagMysteryPortal), 0);
        EXPECT_EQ(helper()->MPotal, before) << "only a tap counts";
    }
}

TEST_F(PortalTest, TapRearmsEnemiesAdvancesCountersAndStartsTheEvent) {
    UndeadItem* a = AddEnemy(UNDEAD_SMALL1, 300);
    UndeadItem* b = AddEnemy(UNDEAD_BIG, 340);
    // The two enemies carry different leftovers, one not ready and one marked, so a single tap has
    // to reset both flags across the list.
    a->bObjectReady = false;
    b->bEventMark = true;
    helper()->MPotal = 2;  // the second tap ever: free diamonds
    const int gems = Money().nCash;
    game->MakeMPotal(Vec2(200, 328), Size(60, 80));
    engine::MenuItem* item = PortalItem(game);
    ASSERT_NE(item, nullptr);
    game->DoingMPotal(item);
    EXPECT_FALSE(game->bPortalOn);
    EXPECT_EQ(game->pPortal, nullptr);
    EXPECT_EQ(CountTag(kTagMysteryPortal), 0);
    EXPECT_TRUE(a->bObjectReady);
    EXPECT_FALSE(b->bEventMark);
    EXPECT_EQ(helper()->MPotal, 3);
    EXPECT_TRUE(game->bUsedGetDia);
    // The gift is two or three gems, so two is the least that must arrive.
    EXPECT_GE(Money().nCash, gems + 2);
}

TEST_F(PortalTest, RearmHoldsWhenTheDrawnEventFallsBack) {
    UndeadItem* a = AddEnemy(UNDEAD_SMALL1, 300);
    a->bObjectReady = false;
    // Marks the gift as spent beforehand, so the second tap has to take the fallback while the
    // enemies are still rearmed.
    game->bUsedGetDia = true;
    helper()->MPotal = 2;
    game->MakeMPotal(Vec2(200, 328), Size(60, 80));
    game->DoingMPotal(PortalItem(game));
    EXPECT_TRUE(a->bObjectReady);
    // Free diamonds used: the big confused enemy instead.
    ASSERT_EQ(game->arAttack->count(), 1u);
    EXPECT_EQ(dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(0))->getTag(), kAttackBigUndead);
}

TEST_F(PortalTest, RotationTapDispatchesByTheSavedStep) {
    struct Row {
        int nM, nextNM;
        int tag;  // the attack object that must appear
    };
    // nM 25 gives index 0, the small confused enemy; nM 3 the big one.
    for (const Row& row : {Row{25, 26, kAttackSmallUndead}, Row{3, 4, kAttackBigUndead}}) {
        // Removes the figure of the row before, so object 0 is the one this tap made.
        game->arAttack->removeAllObjects();
        // At this count the event comes from nM, not from the fixed first taps such as the
        // diamonds at 2. A tap then moves both counters on by one.
        helper()->MPotal = 12;
        helper()->nM = row.nM;
        game->MakeMPotal(Vec2(200, 328), Size(60, 80));
        game->DoingMPotal(PortalItem(game));
        EXPECT_EQ(helper()->nM, row.nextNM);
        EXPECT_EQ(helper()->MPotal, 13);
        ASSERT_EQ(game->arAttack->count(), 1u) << row.nM;
        EXPECT_EQ(dynamic_cast<engine::Node*>(game->arAttack->objectAtIndex(0))->getTag(), row.tag);
    }
}

TEST_F(PortalTest, FirstPortalEverMarksTheCount) {
    // A negative count stands in the record until the first portal, which lifts it to 1 on
    // showing, with no tap needed.
    helper()->MPotal = -3;
    game->MakeMPotal(Vec2(200, 328), Size(60, 80));
    EXPECT_EQ(helper()->MPotal, 1);
    // Takes the first portal away. With it still up the next call would be dropped, and the
    // unchanged count would prove nothing.
    game->MPotalDone(nullptr);
    game->MakeMPotal(Vec2(200, 328), Size(60, 80));
    EXPECT_EQ(helper()->MPotal, 1);
}
