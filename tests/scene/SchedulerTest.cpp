#include <functional>
#include <string>
#include <vector>

#include "SceneFixture.h"

namespace enginetest {
namespace {

class SchedulerTest : public SceneTest {};

// A layer with member-function timers, as game layers schedule them.
class TickLayer : public Layer {
  public:
    static TickLayer* create() { return autoreleased(new TickLayer()); }
    void Tick(float dt) {
        ++ticks;
        lastDt = dt;
    }
    void Once(float) { ++onces; }
    int ticks = 0, onces = 0;
    float lastDt = 0;
};

TEST_F(SchedulerTest, MemberFunctionTimersWithIntervalRepeatAndDelay) {
    TickLayer* l = TickLayer::create();
    scene->addChild(l);
    l->schedule(&TickLayer::Tick, 1.0f);
    l->scheduleOnce(&TickLayer::Once, 0.5f);
    EXPECT_TRUE(l->isScheduled(&TickLayer::Tick));
    step(1.0f / 60, 59);
    EXPECT_EQ(l->ticks, 0);  // the first call comes one interval after scheduling
    EXPECT_EQ(l->onces, 1);
    EXPECT_FALSE(l->isScheduled(&TickLayer::Once));
    step(1.0f / 60);
    EXPECT_EQ(l->ticks, 1);
    EXPECT_FLOAT_EQ(l->lastDt, 1.0f);
    l->unschedule(&TickLayer::Tick);
    step(1.0f, 3);
    EXPECT_EQ(l->ticks, 1);
}

TEST_F(SchedulerTest, RepeatCountAndFirstDelayTable) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        float dt;
        int frames;
        int calls;
    } cases[] = {
        {0.5f, 2, 0, 0.1f, 30, 3},               // one call plus two repeats
        {0.5f, 0, 0, 0.1f, 30, 1},               // once
        {0.5f, 1, 2.0f, 0.1f, 19, 0},            // still in its first delay
        {0.5f, 1, 2.0f, 0.1f, 20, 1},            // first call at 2 s
        {0.5f, 1, 2.0f, 0.1f, 25, 2},            // then one interval later
        {0, kRepeatForever, 0, 0.1f, 7, 7},      // interval 0: every frame
        {0.25f, kRepeatForever, 0, 1.0f, 2, 8},  // large steps catch up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.interval << " x" << c.repeat << " delay " << c.delay << " frames " << c.frames);
        Node* n = addNode();
        int calls = 0;
        n->schedule(
            "t", [&](float) { ++calls; }, c.interval, c.repeat, c.delay);
        step(c.dt, c.frames);
        EXPECT_EQ(calls, c.calls);
        n->removeFromParent();
    }
}

TEST_F(SchedulerTest, DueTimersFireInScheduleOrderAndALargeStepFiresEachAsOftenAsDue) {
    Node* a = addNode();
    Node* b = addNode();
    std::vector<std::string> order;
    b->schedule(
        "b1", [&](float dt) { order.push_back("b1:" + std::to_string(static_cast<int>(dt * 10))); }, 0.3f);
    a->schedule(
        "a1", [&](float) { order.push_back("a1"); }, 0.1f);
    b->schedule(
        "b2", [&](float) { order.push_back("b2"); }, 1.0f);
    step(0.3f);
    EXPECT_EQ(order, (std::vector<std::string>{"b1:3", "a1", "a1", "a1"}));
    order.clear();
    step(0.7f);  // b1 due at 0.6 and 0.9, a1 seven times, b2 once
    EXPECT_EQ(order,
              (std::vector<std::string>{"b1:3", "b1:3", "a1", "a1", "a1", "a1", "a1", "a1", "a1", "b2"}));
}

TEST_F(SchedulerTest, UnscheduleInsideCallbackAndTimersScheduledThereSurvive) {
    Node* n = addNode();
    Node* other = addNode();
    std::vector<std::string> order;
    n->schedule(
        "self",
        [&](float) {
            order.push_back("self");
            n->unschedule("self");
            n->schedule(
                "born", [&](float) { order.push_back("born"); }, 0.1f);
        },
        0.1f);
    n->schedule(
        "killer",
        [&](float) {
            order.push_back("killer");
            other->unschedule("later");  // due in this very step: does not fire
            n->unscheduleAllSelectors();
            n->scheduleOnce(
                "after-all", [&](float) { order.push_back("after-all"); }, 0.1f);
        },
        0.1f);
    other->schedule(
        "later", [&](float) { order.push_back("later"); }, 0.1f);
    step(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"self", "killer"}));
    order.clear();
    step(0.1f, 2);
    // "born" was scheduled before unscheduleAllSelectors and went with it;
    // "after-all" was scheduled after it and survives.
    EXPECT_EQ(order, (std::vector<std::string>{"after-all"}));
}

TEST_F(SchedulerTest, SchedulingAgainReplacesIntervalAndRestartsCountdown) {
    Node* n = addNode();
    int calls = 0;
    n->schedule(
        "t", [&](float) { ++calls; }, 1.0f);
    step(0.5f);
    n->schedule(
        "t", [&](float) { calls += 100; }, 0.2f);  // replaces: one timer only
    EXPECT_EQ(director()->getScheduler()->timerCount(), 1u);
    step(0.1f);
    EXPECT_EQ(calls, 0);
    step(0.1f);
    EXPECT_EQ(calls, 100);
    step(0.2f, 2);
    EXPECT_EQ(calls, 300);

    // A timer rescheduling itself from its own callback.
    int self = 0;
    n->schedule(
        "s",
        [&](float) {
            ++self;
            n->schedule(
                "s", [&](float) { self += 10; }, 0.5f);
        },
        0.1f);
    step(0.1f);
    EXPECT_EQ(self, 1);
    step(0.1f, 4);
    EXPECT_EQ(self, 1);
    step(0.1f);
    EXPECT_EQ(self, 11);
}

TEST_F(SchedulerTest, PausedTargetKeepsItsRemainingTime) {
    Node* n = addNode();
    int calls = 0;
    n->schedule(
        "t", [&](float) { ++calls; }, 1.0f);
    step(0.75f);
    n->pauseSchedulerAndActions();
    step(10.0f);
    EXPECT_EQ(calls, 0);
    n->resumeSchedulerAndActions();
    step(0.2f);
    EXPECT_EQ(calls, 0);
    step(0.05f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, PerFrameUpdateRunsBeforeTimersAndStopsWithTheNode) {
    struct Updater : Node {
        std::vector<std::string>* log;
        void update(float) override { log->push_back("update"); }
    };
    auto* u = autoreleased(new Updater());
    u->log = &events;
    scene->addChild(u);
    u->schedule(
        "t", [&](float) { events.push_back("timer"); }, 0);
    u->scheduleUpdate();
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"update", "timer"}));
    u->unscheduleUpdate();
    events.clear();
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"timer"}));
}

TEST_F(SchedulerTest, TimerCallbackKeepsNodeAliveAndSceneTimersStopAfterLeaving) {
    struct Probe : Node {
        bool* alive;
        ~Probe() override { *alive = false; }
    };
    bool alive = true;
    auto* p = autoreleased(new Probe());
    p->alive = &alive;
    scene->addChild(p);
    bool sawAlive = false;
    p->schedule(
        "die",
        [&, p](float) {
            p->removeFromParent();
            sawAlive = alive;
            p->setTag(3);  // touching it after removal is fine
        },
        0.1f);
    step(0.1f);
    EXPECT_TRUE(sawAlive);
    EXPECT_FALSE(alive);  // released once the callback returned
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
}

TEST_F(SchedulerTest, BulkUnscheduleOfManyTimersFreesNoneItStillVisits) {
    // Killing a timer may compact the list; the bulk paths walk a copy of it.
    Scheduler* s = director()->getScheduler();
    Node* a = addNode();
    Node* b = addNode();
    for (int i = 0; i < 200; ++i) {
        a->schedule(
            "a" + std::to_string(i), [](float) {}, 1);
        b->schedule(
            "b" + std::to_string(i), [](float) {}, 1);
    }
    std::size_t base = s->timerCount();
    s->unscheduleAllForTarget(a);
    EXPECT_EQ(s->timerCount(), base - 200);
    s->unscheduleAll();
    EXPECT_EQ(s->timerCount(), 0u);
    step();
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Runs a hook from its per-frame update, once.
class UpdateHook : public Node {
  public:
    static UpdateHook* create() { return autoreleased(new UpdateHook()); }
    void update(float) override {
        if (!hook) return;
        auto f = std::move(hook);
        hook = nullptr;
        f();
    }
    std::function<void()> hook;
};

// One rule whatever the phase a timer is scheduled in: it first counts down
// in the next step (a 0.1 s delay fires 6 steps of 1/60 s later, a zero delay
// in the step after).
TEST_F(SchedulerTest, TimerScheduledInAnyPhaseJoinsTheNextStep) {
    enum class Phase { BetweenSteps, Update, ActionCallback, Timer };
    for (Phase phase : {Phase::BetweenSteps, Phase::Update, Phase::ActionCallback, Phase::Timer}) {
        for (float delay : {0.1f, 0.0f}) {
            SCOPED_TRACE(testing::Message() << "phase " << static_cast<int>(phase) << " delay " << delay);
            UpdateHook* host = UpdateHook::create();
            scene->addChild(host);
            int stepNo = 0, armedAt = -1, firedAt = -1;
            auto arm = [&] {
                armedAt = stepNo;
                host->scheduleOnce(
                    "t", [&](float) { firedAt = stepNo; }, delay);
            };
            stepNo = 1;  // the step about to run
            switch (phase) {
                case Phase::BetweenSteps:
                    stepNo = 0;
                    arm();
                    stepNo = 1;
                    break;
                case Phase::Update:
                    host->hook = arm;
                    host->scheduleUpdate();
                    break;
                case Phase::ActionCallback:
                    host->runAction(CallFunc::create(arm));
                    break;
                case Phase::Timer:
                    host->scheduleOnce(
                        "arm", [&](float) { arm(); }, 0);
                    break;
            }
            for (; stepNo <= 10 && firedAt < 0; ++stepNo) step();
            ASSERT_GE(armedAt, 0);
            EXPECT_EQ(firedAt - armedAt, delay > 0 ? 6 : 1);
            host->removeFromParent();
        }
    }
}

// Unscheduling and rescheduling timers in bulk: counts and keys stay right
// while the schedule-order list is swept lazily.
TEST_F(SchedulerTest, ManyTimersOnOneNodeByKeyAndBulkUnschedule) {
    Node* n = addNode();
    int calls = 0;
    for (int i = 0; i < 500; ++i)
        n->schedule(
            "k" + std::to_string(i), [&](float) { ++calls; }, 0);
    Scheduler* s = director()->getScheduler();
    std::size_t base = s->timerCount();
    for (int i = 0; i < 500; i += 2) n->unschedule("k" + std::to_string(i));
    EXPECT_EQ(s->timerCount(), base - 250);
    EXPECT_TRUE(n->isScheduled("k1"));
    EXPECT_FALSE(n->isScheduled("k2"));
    step();
    EXPECT_EQ(calls, 250);
    n->removeFromParent();  // cleanup ends the rest
    EXPECT_EQ(s->timerCount(), base - 500);
    step();
    EXPECT_EQ(calls, 250);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// A node that unschedules and schedules on another node when it is deleted,
// so that dropping a callback that holds it reaches back into the scheduler.
class ReachBack : public Node {
  public:
    static ReachBack* create(Node* other, int* fired) {
        auto* n = autoreleased(new ReachBack());
        n->other_ = other;
        n->fired_ = fired;
        return n;
    }
    ~ReachBack() override {
        other_->unschedule("k0");
        other_->schedule(
            "born in a destructor", [f = fired_](float) { ++*f; }, 0);
    }

  private:
    RefPtr<Node> other_;
    int* fired_ = nullptr;
};

// The timers of a scene that was switched away never fire again: not those of
// its nodes still held elsewhere, nor once their pooled slots serve the next
// scene's timers, which fire as scheduled.
TEST_F(SchedulerTest, TimersOfAReleasedSceneNeverFire) {
    Scheduler* s = director()->getScheduler();
    int oldCalls = 0, newCalls = 0, reachBackCalls = 0;
    Node* survivor = Node::create();
    RefPtr<Node> keepSurvivor(survivor);
    Node* outside = Node::create();  // never in a scene: its timers wait
    RefPtr<Node> keepOutside(outside);
    for (int i = 0; i < 3000; ++i) {
        Node* n = i == 7 ? survivor : Node::create();
        scene->addChild(n, i % 3);
        n->schedule(
            "k" + std::to_string(i % 4), [&](float) { ++oldCalls; }, 0);
        if (i % 10 == 0)
            n->schedule(
                "a longer key than the short-string buffer holds " + std::to_string(i),
                [&](float) { ++oldCalls; }, 0.5f, 3, 0.1f);
    }
    // A callback holding a node whose deletion schedules anew.
    Node* holder = addNode();
    RefPtr<Node> hold(ReachBack::create(outside, &reachBackCalls));
    outside->schedule(
        "k0", [](float) {}, 0);
    holder->schedule(
        "holds", [h = hold](float) {}, 0);
    hold = nullptr;
    step();
    EXPECT_GT(oldCalls, 0);
    std::size_t base = s->timerCount();

    Scene* next = Scene::create();
    director()->replaceScene(next);
    step();
    // The old scene's timers all went; the one scheduled by the destructor
    // stays (its node is outside any scene and never runs).
    EXPECT_EQ(s->timerCount(), 1u);
    EXPECT_LT(s->timerCount(), base);
    EXPECT_TRUE(outside->isScheduled("born in a destructor"));
    EXPECT_FALSE(outside->isScheduled("k0"));
    EXPECT_FALSE(survivor->isScheduled("k3"));

    oldCalls = 0;
    std::vector<Node*> fresh;
    for (int i = 0; i < 3000; ++i) {
        Node* n = Node::create();
        next->addChild(n);
        n->schedule(
            "k" + std::to_string(i % 4), [&](float) { ++newCalls; }, 0.5f, 1);
        fresh.push_back(n);
    }
    next->addChild(survivor);  // back in a scene: its old timers stay gone
    step(0.5f, 4);
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(reachBackCalls, 0);
    EXPECT_EQ(newCalls, 2 * 3000);  // one call plus one repeat each
    EXPECT_EQ(s->timerCount(), 1u);
}

}  // namespace
}  // namespace enginetest
