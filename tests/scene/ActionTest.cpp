/*
 * Runs node actions on a hand-stepped clock and compares position, opacity, colour, callback
 * counts and running-action counts with values worked out by hand. Most tests follow one path:
 * take a node from the fixture, build an action tree, start it with runAction, advance with
 * step(dt, frames), then read the node. Behaviour that varies by input is laid out in tables whose
 * rows hold lambdas, so actions are built when a row runs. Later tests change the rules in
 * mid-flight: speed changes, overlapping moves, and callbacks that stop, pause or detach their own
 * node. The last test needs no scene and checks only the rounding helper.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "SceneFixture.h"
#include "platform/scene/ActionSupport.h"

namespace enginetest {
namespace {

class ActionTest : public SceneTest {};

// These three readers are plain functions so that a table row can name one directly as its `read`
// member.
float X(Node* n) {
    return n->getPositionX();
}
float Y(Node* n) {
    return n->getPositionY();
}
float Opacity(Node* n) {
    return n->getOpacity();
}

// One row of the timing table: prepare the node, start the action, take `frames` steps of `dt`
// seconds, then compare one number and whether the action is still running.
struct TimingCase {
    const char* name;
    // Runs before the action starts, so actions that begin from the current state pick up what it
    // sets.
    std::function<void(Node*)> prepare;
    // A factory rather than a ready action: the table is built in full before the first row runs,
    // and an action made there would have to stay alive until its turn.
    std::function<Action*()> make;
    float dt;
    int frames;
    // Returns a single float. A row that checks several components packs them into one number with
    // different weights.
    std::function<float(Node*)> read;
    float expected;
    bool running;  // still running after the frames
};

// Covers the instants where an action is just short of its end, exactly on it, or past it,
// together with the value at the midpoint or end for the different action kinds.
TEST_F(ActionTest, TimingAtBoundaries) {
    auto none = [](Node*) {};
    // Some expected values need working out. FadeIn at a quarter gives 0.25 * 255 = 63.75, rounded
    // to 64. RotateTo from 350 to 10 turns +20 rather than -340, so halfway reads 360, not wrapped
    // to 0. ScaleTo halfway has x = 2 and y = 0.75, packed as 2 * 10 + 0.75 = 20.75. TintBy takes
    // red 270 down to 255, green -10 up to 0 and blue to 5, packed as 255 + 0 + 0.5.
    const TimingCase cases[] = {
        {"MoveBy one frame short", none, [] { return MoveBy::create(1, Vec2(60, 0)); }, 1.0f / 60, 59, X, 59,
         true},
        {"MoveBy ends on its last frame", none, [] { return MoveBy::create(1, Vec2(60, 0)); }, 1.0f / 60, 60,
         X, 60, false},
        {"MoveBy of 0 s ends on first step", none, [] { return MoveBy::create(0, Vec2(5, 0)); }, 1.0f / 60, 1,
         X, 5, false},
        {"FadeOut of 0 s ends on first step", none, [] { return FadeOut::create(0); }, 1.0f / 60, 1, Opacity,
         0, false},
        {"large step clamps at the end", none, [] { return MoveTo::create(0.5f, Vec2(10, 0)); }, 5, 1, X, 10,
         false},
        {"DelayTime mid", none, [] { return DelayTime::create(0.5f); }, 0.25f, 1, X, 0, true},
        {"DelayTime end", none, [] { return DelayTime::create(0.5f); }, 0.25f, 2, X, 0, false},
        {"Sequence carries time into the next part", none,
         [] {
             // Two steps make 0.6 s. The first part uses 0.5 s and gives 100; the 0.1 s left over
             // goes to the second part, 0.1 / 0.5 * 100 = 20, hence 120. Dropping the leftover at
             // the boundary would give a smaller x.
             return Sequence::create(
                 {MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(100, 0))});
         },
         0.3f, 2, X, 120, true},
        {"Sequence end", none,
         [] {
             // Four steps make 1.2 s against a length of 1 s, so the surplus 0.2 s must not push x
             // beyond 200.
             return Sequence::create(
                 {MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(100, 0))});
         },
         0.3f, 4, X, 200, false},
        {"Spawn runs parts together", none,
         [] {
             // After 0.5 s the fade is complete, but the spawn lasts as long as its longest part,
             // so it still counts as running.
             return Spawn::create({MoveBy::create(1, Vec2(100, 0)), FadeOut::create(0.5f)});
         },
         0.25f, 2, Opacity, 0, true},
        {"Repeat(n) mid", none, [] { return Repeat::create(MoveBy::create(0.2f, Vec2(10, 0)), 3); }, 0.1f, 5,
         X, 25, true},
        {"Repeat(n) end", none, [] { return Repeat::create(MoveBy::create(0.2f, Vec2(10, 0)), 3); }, 0.1f, 6,
         X, 30, false},
        {"FadeIn starts from 0", [](Node* n) { n->setOpacity(200); }, [] { return FadeIn::create(1); }, 0.25f,
         1, Opacity, 64, true},
        {"FadeTo from current", [](Node* n) { n->setOpacity(200); }, [] { return FadeTo::create(1, 100); },
         0.5f, 1, Opacity, 150, true},
        {"JumpBy peak", none, [] { return JumpBy::create(1, Vec2(100, 0), 50, 1); }, 0.5f, 1, Y, 50, true},
        {"JumpBy negative height dips", none, [] { return JumpBy::create(1, Vec2(100, 0), -50, 1); }, 0.5f, 1,
         Y, -50, true},
        {"JumpBy lands on delta", none, [] { return JumpBy::create(1, Vec2(100, 20), -50, 3); }, 0.5f, 2, Y,
         20, false},
        {"JumpBy second of two jumps peaks", none, [] { return JumpBy::create(1, Vec2(0, 0), 30, 2); }, 0.75f,
         1, Y, 30, true},
        {"JumpTo target", [](Node* n) { n->setPosition(10, 10); },
         [] { return JumpTo::create(1, Vec2(394, 328), 20, 1); }, 1, 1, Y, 328, false},
        {"BezierBy ends at its end point", none,
         [] {
             // The first vector is the end point and the other two are control points. Here x
             // alone can't tell the first from the third, as both are 30.
             return BezierBy::create(1, BezierConfig{Vec2(30, 0), Vec2(0, 90), Vec2(30, 90)});
         },
         1, 1, X, 30, false},
        {"BezierTo mid", none,
         [] {
             // At t = 0.5 the control points weigh 3/8 each and the end point 1/8, so y = 0.375 *
             // 40 + 0.375 * 40 + 0.125 * 0 = 30.
             return BezierTo::create(1, BezierConfig{Vec2(40, 0), Vec2(0, 40), Vec2(40, 40)});
         },
         0.5f, 1, Y, 30, true},
        {"RotateTo the short way", [](Node* n) { n->setRotation(350); },
         [] { return RotateTo::create(1, 10); }, 0.5f, 1, [](Node* n) { return n->getRotation(); }, 360,
         true},
        {"RotateBy", [](Node* n) { n->setRotation(10); }, [] { return RotateBy::create(1, -90); }, 1, 1,
         [](Node* n) { return n->getRotation(); }, -80, false},
        {"ScaleTo per axis", none, [] { return ScaleTo::create(1, 3, 0.5f); }, 0.5f, 1,
         [](Node* n) { return n->getScaleX() * 10 + n->getScaleY(); }, 20.75f, true},
        {"ScaleBy multiplies", [](Node* n) { n->setScale(2); }, [] { return ScaleBy::create(1, 1.5f); }, 1, 1,
         [](Node* n) { return n->getScaleY(); }, 3, false},
        {"TintTo", [](Node* n) { n->setColor(Color3B(0, 0, 0)); },
         [] { return TintTo::create(1, 200, 0, 0); }, 0.5f, 1, [](Node* n) { return float(n->getColor().r); },
         100, true},
        {"TintBy clamps", [](Node* n) { n->setColor(Color3B(250, 10, 0)); },
         [] { return TintBy::create(1, 20, -20, 5); }, 1, 1,
         [](Node* n) { return n->getColor().r + 1000.0f * n->getColor().g + n->getColor().b / 10.0f; },
         255.5f, false},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each row, so opacity, scale or colour left by one row can't become the
        // start value of the next.
        Node* n = addNode();
        c.prepare(n);
        n->runAction(c.make());
        step(c.dt, c.frames);
        EXPECT_NEAR(c.read(n), c.expected, 1e-3);
        // A finished action must also leave the node's list; reaching the right value is not
        // enough.
        EXPECT_EQ(n->getNumberOfRunningActions(), c.running ? 1u : 0u);
        // Several rows end with their action still running; taking the node out keeps it from
        // being stepped along with the later rows.
        n->removeFromParent();
    }
}

TEST_F(ActionTest, InstantsAndCallbacksAnywhereInASequence) {
    Node* n = addNode();
    Node* seen = nullptr;
    n->runAction(Sequence::create({
        CallFunc::create([&] { events.push_back("first"); }),
        Hide::create(),
        DelayTime::create(0.2f),
        CallFuncN::create([&](Node* target) {
            seen = target;
            // Records visibility at this very moment: Hide has run and Show, the next part, has
            // not. The entry "hidden" therefore proves that the parts keep their order within one
            // step.
            events.push_back(target->isVisible() ? "visible" : "hidden");
        }),
        Show::create(),
        FlipX::create(true),
        FlipY::create(true),
        Place::create(Vec2(7, 8)),
        CallFunc::create([&] { events.push_back("last"); }),
    }));
    step(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(n->isVisible());
    step(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "hidden", "last"}));
    EXPECT_EQ(seen, n);
    EXPECT_TRUE(n->isVisible());
    EXPECT_TRUE(n->isFlipX());
    EXPECT_TRUE(n->isFlipY());
    EXPECT_EQ(n->getPosition(), Vec2(7, 8));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// Speed scales the time handed to its inner action. The inner second is used up as 0.25 * 2 = 0.5,
// then 0.5 * 0.5 = 0.25, then 0.25 * 1 = 0.25, which gives x = 50, 75 and the end.
TEST_F(ActionTest, SpeedFoundByTagAndChangedWhileRunning) {
    Node* n = addNode();
    int ends = 0;
    MoveBy* inner = MoveBy::create(1, Vec2(100, 0));
    // Deliberately the same tag as the Speed around it: a lookup that descended into nested
    // actions could return this MoveBy, and the casts to Speed below would then be invalid.
    inner->setTag(40);
    Speed* speed = Speed::create(Sequence::create({inner, CallFunc::create([&] { ++ends; })}), 2.0f);
    speed->setTag(40);
    n->runAction(speed);
    Action* other = n->runAction(DelayTime::create(5));
    other->setTag(40);  // a later match: the earliest started wins
    ASSERT_EQ(n->getActionByTag(40), speed);
    // Moved off tag 40 so that, once the Speed has ended, a lookup of 40 has no top-level match
    // and must give null.
    other->setTag(41);
    step(0.25f);
    EXPECT_NEAR(X(n), 50, 1e-3);
    static_cast<Speed*>(n->getActionByTag(40))->setSpeed(0.5f);
    step(0.5f);
    EXPECT_NEAR(X(n), 75, 1e-3);
    static_cast<Speed*>(n->getActionByTag(40))->setSpeed(1);
    step(0.25f);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(n->getActionByTag(40), nullptr);  // the inner MoveBy tag is not top level
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    // The 5 s delay has had only 1 s so far, so it is still there to be stopped by its new tag.
    n->stopActionByTag(41);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpeedAroundAnEndlessRepeatHoldsAtZeroAndGoesOnFromThere) {
    // The background scroll: an endless eased back-and-forth inside Speed.
    Node* n = addNode();
    // A rate of 1 leaves the ease linear, which is why the positions below are simple fractions of
    // 394. One full cycle takes 2 s of inner time.
    Speed* speed = Speed::create(
        RepeatForever::create(Sequence::create({EaseOut::create(MoveBy::create(1, Vec2(-394, 0)), 1),
                                                EaseOut::create(MoveBy::create(1, Vec2(394, 0)), 1)})),
        0.0f);
    speed->setTag(40);
    n->runAction(speed);
    step(0.5f);
    EXPECT_NEAR(X(n), 0, 1e-3);  // built stopped
    static_cast<Speed*>(n->getActionByTag(40))->setSpeed(1);
    step(0.5f);
    EXPECT_NEAR(X(n), -197, 1e-3);
    static_cast<Speed*>(n->getActionByTag(40))->setSpeed(0);
    // Three seconds at speed 0 must add no inner time. If they were counted and caught up later,
    // the next check would not find the node at -394.
    step(3.0f);
    EXPECT_NEAR(X(n), -197, 1e-3);
    static_cast<Speed*>(n->getActionByTag(40))->setSpeed(2);
    // 0.25 s at speed 2 adds 0.5 s of inner time to the 0.5 s already used: exactly the end of the
    // outward move.
    step(0.25f);
    EXPECT_NEAR(X(n), -394, 1e-3);
    // The inner clock goes from 1 s to 4 s, two whole cycles, so the node is at 0 and the endless
    // repeat is still running.
    step(0.5f, 3);  // 3 s of inner time: back at the start
    EXPECT_NEAR(X(n), 0, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, EaseAroundASequenceShiftsItsCallbacks) {
    // Callback halfway through the inner sequence; the ease decides when
    // halfway comes: t^2 reaches 0.5 at 0.707 s, t^(1/2) at 0.25 s, the
    // in-out curve at 0.5 s.
    struct Case {
        const char* name;
        std::function<ActionInterval*(ActionInterval*)> wrap;
        // EaseIn, for example: 14 frames are 0.70 s and 0.70^2 = 0.49, just short of the callback,
        // while 15 frames are 0.75 s and give 0.5625.
        int notYet;  // frames of 0.05 s before the callback
    } cases[] = {
        {"EaseIn rate 2", [](ActionInterval* a) { return EaseIn::create(a, 2); }, 14},
        {"EaseOut rate 2", [](ActionInterval* a) { return EaseOut::create(a, 2); }, 4},
        {"EaseInOut rate 3", [](ActionInterval* a) { return EaseInOut::create(a, 3); }, 9},
        {"no ease", [](ActionInterval* a) { return a; }, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        int fired = 0;
        n->runAction(c.wrap(Sequence::create(
            {DelayTime::create(0.5f), CallFunc::create([&] { ++fired; }), DelayTime::create(0.5f)})));
        step(0.05f, c.notYet);
        EXPECT_EQ(fired, 0);
        // Two frames rather than one, because EaseOut and the 0.5 s cases meet the halfway point
        // exactly on the next frame, where float rounding could fall on either side.
        step(0.05f, 2);
        EXPECT_EQ(fired, 1);
        // Takes each case well past its 1 s length, to show that neither the second half nor the
        // end of the action fires the callback again.
        step(0.05f, 20);
        EXPECT_EQ(fired, 1);
        n->removeFromParent();
    }
    // Eased motion inside a sequence still ends exactly.
    Node* n = addNode();
    n->runAction(EaseOut::create(
        Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(0, 10))}), 3));
    // The total is 1 s in ten steps, and the comparison is exact: the end must land on the target
    // itself, not on a value near it.
    step(0.1f, 10);
    EXPECT_EQ(n->getPosition(), Vec2(10, 10));
}

// A repeat with a real length has to fit as many cycles into a step as the time allows, here 1.0 /
// 0.1 = 10, and carry the remainder on. The following 0.05 s gives half a cycle, hence x = 10.5.
TEST_F(ActionTest, RepeatForeverCatchesUpOnALargeStepAndRunsZeroLengthCyclesOncePerStep) {
    Node* n = addNode();
    int cycles = 0;
    n->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.1f, Vec2(1, 0)), CallFuncN::create([&](Node*) { ++cycles; })})));
    step(1.0f);
    EXPECT_EQ(cycles, 10);
    EXPECT_NEAR(X(n), 10, 1e-3);
    step(0.05f);
    EXPECT_NEAR(X(n), 10.5f, 1e-3);

    Node* m = addNode();
    int instants = 0;
    // This cycle takes no time, so no number of repeats could use up a step. It must run once per
    // step and return; trying to catch up would loop for ever.
    m->runAction(RepeatForever::create(Sequence::create({CallFunc::create([&] { ++instants; })})));
    step(1.0f, 3);
    EXPECT_EQ(instants, 3);
}

// A hit hop as the battle runs it on the knight: a jump back by (-10, 0)
// and a move forward by (10, 0).
Action* Hop() {
    // Lasts 0.5 s, or 30 frames of 1/60 s, and its two parts cancel out: -10 then +10 in x, with
    // the jump coming back down to the height it left.
    return Sequence::create({JumpBy::create(0.3f, Vec2(-10, 0), 8, 1), MoveBy::create(0.2f, Vec2(10, 0))});
}

TEST_F(ActionTest, RelativeMovesStartedInTheAirSumAndEndWhereTheNodeStood) {
    // Two hops overlapping in the air and a third while the first moves
    // forward: each adds its own change, so the node lands on its start.
    Node* n = addNode();
    n->setPosition(Vec2(76, 328));
    n->runAction(Hop());
    // Nine frames are 0.15 s, the top of the first jump.
    step(1.0f / 60, 9);
    n->runAction(Hop());
    // The first hop is now at 0.35 s and in its forward move, while the second is at 0.2 s, two
    // thirds through its jump and still about 7 points up.
    step(1.0f / 60, 12);
    EXPECT_GT(n->getPositionY(), 328.5f);  // still in the air
    n->runAction(Hop());
    step(1.0f / 60, 60);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(n->getPositionX(), 76, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 328, 1e-3);
    // A thousand overlapping hops drift by float rounding only (well under a
    // tenth of a point).
    for (int i = 0; i < 1000; ++i) {
        n->runAction(Hop());
        // The gaps run from 7 to 11 frames, much less than the 30 a hop lasts, so several hops are
        // in flight throughout and new ones start at varying points of the old ones.
        step(1.0f / 60, 7 + i % 5);
    }
    // Twice the length of a hop, so the last one has landed before the position is read.
    step(1.0f / 60, 60);
    EXPECT_NEAR(n->getPositionX(), 76, 0.05);
    EXPECT_NEAR(n->getPositionY(), 328, 0.05);
}

// One row of the combined-move table: actions started on the same node in the given order, and the
// positions expected at certain times.
struct TogetherCase {
    const char* name;
    // The order matters, since where one action sets the position and another adds to it, the
    // later one acts last in a step.
    std::function<std::vector<Action*>()> make;  // started in this order
    // Times must ascend, because the loop steps by the difference from the previous one.
    std::vector<std::pair<float, Vec2>> checks;  // time since start, position
};

TEST_F(ActionTest, RelativeAndAbsoluteMovesRunTogether) {
    BezierConfig curve{Vec2(30, 0), Vec2(0, 90), Vec2(30, 90)};
    const std::vector<TogetherCase> cases = {
        {"two MoveBys sum",
         [] {
             return std::vector<Action*>{MoveBy::create(1, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 50))};
         },
         {{0.25f, Vec2(25, 25)}, {0.5f, Vec2(50, 50)}, {1, Vec2(100, 50)}}},
        {"a JumpBy and a MoveBy sum",
         [] {
             // Halfway the jump gives (50, 50) and the move (0, -10), together (50, 40).
             return std::vector<Action*>{JumpBy::create(1, Vec2(100, 0), 50, 1),
                                         MoveBy::create(1, Vec2(0, -20))};
         },
         {{0.5f, Vec2(50, 40)}, {1, Vec2(100, -20)}}},
        {"a BezierBy and a MoveBy sum",
         [curve] {
             // At t = 0.5 the curve is at x = 0.375 * 30 + 0.125 * 30 = 15 and y = 2 * 0.375 * 90
             // = 67.5; half of the MoveBy adds (5, 5).
             return std::vector<Action*>{BezierBy::create(1, curve), MoveBy::create(1, Vec2(10, 10))};
         },
         {{0.5f, Vec2(20, 72.5f)}, {1, Vec2(40, 10)}}},
        {"a MoveTo sets; a MoveBy started later adds its change after it",
         [] {
             // In each step MoveTo writes the whole position and MoveBy then adds only that step's
             // change. From 0.25 to 0.75 s the MoveBy goes from 25 to its end at 50, so y is 0 +
             // 25. By 0.875 s it has finished and adds nothing, so y falls back to 0.
             return std::vector<Action*>{MoveTo::create(1, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 50))};
         },
         {{0.25f, Vec2(25, 25)}, {0.75f, Vec2(75, 25)}, {0.875f, Vec2(87.5f, 0)}}},
        {"a MoveTo started later sets over a MoveBy",
         [] {
             // The same two kinds of action in the other order: the MoveBy's change is written
             // first and then overwritten, so y stays 0.
             return std::vector<Action*>{MoveBy::create(0.5f, Vec2(0, 50)), MoveTo::create(1, Vec2(100, 0))};
         },
         {{0.25f, Vec2(25, 0)}, {0.75f, Vec2(75, 0)}}},
        {"a JumpTo ends on its point whatever moves with it",
         [] {
             return std::vector<Action*>{MoveBy::create(1, Vec2(0, 30)),
                                         JumpTo::create(1, Vec2(40, 40), 20, 2)};
         },
         {{1, Vec2(40, 40)}}},
        {"a MoveBy goes on from a Place",
         [] {
             // At 0.5 s the MoveBy has reached x = 5 when Place, stepped after it, puts the node
             // at (0, 100). The second half then adds 5 from there, giving (5, 100); a move that
             // wrote start plus progress would jump back.
             return std::vector<Action*>{
                 MoveBy::create(1, Vec2(10, 0)),
                 Sequence::create({DelayTime::create(0.5f), Place::create(Vec2(0, 100))})};
         },
         {{0.5f, Vec2(0, 100)}, {1, Vec2(5, 100)}}},
        {"a BezierTo sets",
         [curve] {
             return std::vector<Action*>{MoveBy::create(1, Vec2(0, 500)), BezierTo::create(1, curve)};
         },
         {{1, Vec2(30, 0)}}},
    };
    for (const TogetherCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        for (Action* a : c.make()) n->runAction(a);
        float now = 0;
        for (const auto& [at, where] : c.checks) {
            // Steps straight from one check to the next, so these rows also show that the sums
            // don't depend on small frames.
            step(at - now);
            now = at;
            EXPECT_NEAR(n->getPositionX(), where.x, 1e-3) << "at " << at;
            EXPECT_NEAR(n->getPositionY(), where.y, 1e-3) << "at " << at;
        }
        n->removeFromParent();
    }
    // Different properties combine.
    Node* c = addNode();
    c->runAction(MoveBy::create(1, Vec2(10, 0)));
    c->runAction(FadeTo::create(1, 55));
    step(1);
    EXPECT_EQ(c->getPosition(), Vec2(10, 0));
    EXPECT_EQ(c->getOpacity(), 55);
}

// stopAllActions is called from inside the very sequence that is being stepped. The parts behind
// the callback must not run, while an action started after the stop in the same callback must
// survive it.
TEST_F(ActionTest, StoppingInsideOwnCallbackEndsTheActionAtOnce) {
    Node* n = addNode();
    int after = 0;
    n->runAction(Sequence::create({MoveBy::create(0.1f, Vec2(10, 0)), CallFuncN::create([&](Node* self) {
                                       self->stopAllActions();
                                       self->setFlipX(true);
                                       self->runAction(FadeOut::create(1));  // a fresh one after stopping
                                   }),
                                   CallFunc::create([&] { ++after; }), MoveBy::create(1, Vec2(100, 0))}));
    // Idle until the second half of the test, where a callback on the first node starts a move on
    // it.
    Node* other = addNode();
    step(0.1f);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(X(n), 10);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(n->getOpacity(), 255);  // started during the frame: first stepped in the next
    step(0.5f);
    EXPECT_EQ(X(n), 10);
    // Half of a 1 s fade leaves 127.5, so the tolerance of 1 allows for the rounding.
    EXPECT_NEAR(Opacity(n), 128, 1);

    // Actions started from a callback on another node also wait a frame.
    int runs = 0;
    n->runAction(CallFunc::create([&] {
        ++runs;
        other->runAction(MoveBy::create(0.1f, Vec2(5, 0)));
    }));
    step(0.1f);
    EXPECT_EQ(runs, 1);
    // The move would be complete after a single 0.1 s step, so x = 0 here shows that it was not
    // stepped in the frame that started it.
    EXPECT_EQ(X(other), 0);
    step(0.1f);
    EXPECT_EQ(X(other), 5);
}

TEST_F(ActionTest, NodeHeldInsideACallbackRunsTheRestWhenItRunsAgain) {
    // The callback pauses its node, or takes it out of the scene without
    // cleanup; the step's time may already cover the rest of the action.
    struct Case {
        const char* name;
        std::function<ActionInterval*(FiniteTimeAction* hold, FiniteTimeAction* mark)> build;
        // Mostly 1 s, more than any of those sequences needs, so the mark falls within the time of
        // the step in which the node is held.
        float dt;
        bool detach;  // remove without cleanup and add back, instead of pause
    } cases[] = {
        {"zero-length sequence",
         [](FiniteTimeAction* h, FiniteTimeAction* m) {
             return Sequence::create({h, m});
         },
         1.0f / 60, false},
        {"one step covers the whole sequence",
         [](FiniteTimeAction* h, FiniteTimeAction* m) {
             return Sequence::create({DelayTime::create(0.1f), h, DelayTime::create(0.1f), m});
         },
         1.0f, false},
        {"eased sequence",
         [](FiniteTimeAction* h, FiniteTimeAction* m) {
             return EaseIn::create(Sequence::create({DelayTime::create(0.1f), h, m}), 2);
         },
         1.0f, false},
        {"repeat",
         [](FiniteTimeAction* h, FiniteTimeAction* m) {
             return Repeat::create(Sequence::create({h, m}), 2);
         },
         1.0f, false},
        {"nested in a sequence inside a spawn",
         [](FiniteTimeAction* h, FiniteTimeAction* m) {
             // The hold sits two levels below the sequence that owns the mark, so the outer
             // sequence must also notice that the node was held and not go on to its next part.
             return Sequence::create(
                 {Spawn::create({Sequence::create({h, DelayTime::create(0.1f)}), DelayTime::create(0.05f)}),
                  m});
         },
         1.0f, false},
        {"removed without cleanup",
         [](FiniteTimeAction* h, FiniteTimeAction* m) {
             return Sequence::create({DelayTime::create(0.1f), h, m});
         },
         1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the node alive while it has no parent in the detach case.
        RefPtr<Node> n(addNode());
        int holds = 0, marks = 0;
        auto* hold = CallFuncN::create([&](Node* self) {
            // In the repeat case this callback runs a second time; it still counts, but must let
            // the second cycle pass.
            if (++holds > 1) return;  // holds the first time only
            if (c.detach)
                self->removeFromParentAndCleanup(false);
            else
                self->pauseSchedulerAndActions();
        });
        n->runAction(c.build(hold, CallFunc::create([&] { ++marks; })));
        step(c.dt);
        EXPECT_EQ(holds, 1);
        EXPECT_EQ(marks, 0);
        // A step while the node is held must change nothing, even though its time would cover the
        // rest.
        step(c.dt);
        EXPECT_EQ(marks, 0);
        if (c.detach)
            scene->addChild(n.get());
        else
            n->resumeSchedulerAndActions();
        step(c.dt, 4);
        // Compared with `holds` instead of 1, since the repeat case runs both callbacks twice and
        // the others once.
        EXPECT_EQ(marks, holds);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(ActionTest, TagsStopAndCount) {
    Node* n = addNode();
    for (int tag : {3, 4, 3}) n->runAction(DelayTime::create(1))->setTag(tag);
    EXPECT_EQ(n->getNumberOfRunningActions(), 3u);
    Action* first3 = n->getActionByTag(3);
    n->stopActionByTag(3);  // the earliest match only
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    EXPECT_NE(n->getActionByTag(3), first3);
    n->stopAction(n->getActionByTag(4));
    EXPECT_EQ(n->getActionByTag(4), nullptr);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    // The same action object twice in one sequence.
    TintTo* red = TintTo::create(0.1f, 200, 0, 0);
    TintTo* white = TintTo::create(0.1f, 255, 255, 255);
    int flashes = 0;
    // The same `red` and `white` objects appear twice, so their second use must start afresh. The
    // callback reads the red channel as the second `red` ends, at 0.3 s, before `white` changes
    // it.
    n->runAction(
        Sequence::create({red, white, red, CallFunc::create([&] { flashes = n->getColor().r; }), white}));
    step(0.1f, 3);
    EXPECT_EQ(flashes, 200);
    step(0.1f);
    EXPECT_EQ(n->getColor(), Color3B::White());
}

}  // namespace
// Fades and tints round to a byte half away from zero, clamped, at every
// value: halves, the doubles just below them, the ends and past them.
TEST(ActionByteRounding, MatchesRoundingHalfAwayFromZeroEverywhere) {
    // The largest double below one half. Adding 0.5 to it rounds up to exactly 1.0, so rounding by
    // floor(v + 0.5) would give 1 where the right answer is 0.
    const double below = std::nextafter(0.5, 0.0);
    const double values[] = {0,
                             below,
                             0.5,
                             1.5,
                             2.5,
                             127.5,
                             std::nextafter(254.5, 0.0),
                             254.5,
                             255,
                             255.49,
                             255.5,
                             255.99,
                             256,
                             1e300,
                             -0.4,
                             -0.5,
                             -1,
                             -1e300,
                             std::numeric_limits<double>::infinity(),
                             std::nextafter(256.0, 0.0)};
    for (double v : values) {
        const long expected = std::clamp(std::lround(v), 0L, 255L);
        EXPECT_EQ(engine::action_detail::ToByte(v), expected) << v;
    }
    // Steps of 1/64 are exact in binary, so the halves are hit precisely: i = 32 is 0.5 and must
    // give 1. The range runs from 0 to 256 inclusive, just past the largest byte.
    for (int i = 0; i <= 256 * 64; ++i) {
        const double v = i / 64.0;
        ASSERT_EQ(engine::action_detail::ToByte(v), std::clamp(std::lround(v), 0L, 255L)) << v;
    }
}

}  // namespace enginetest
