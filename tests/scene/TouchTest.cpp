/*
 * Feeds touches to the director's TouchDispatcher and compares the calls that its delegates log
 * with an exact expected sequence. The recording delegates write into one shared string log, so a
 * single comparison covers both who was called and in what order. Positions rarely matter; what
 * decides the result is priority, registration order, claiming, swallowing and whether a layer's
 * scene is running. Delegates registered by hand are plain pointers to objects owned by the test,
 * so they have to be unregistered before those objects go out of scope.
 */
#include <functional>
#include <memory>

#include "SceneFixture.h"

namespace enginetest {
namespace {

class TouchTest : public SceneTest {
  protected:
    TouchDispatcher* touch() { return director()->getTouchDispatcher(); }
};

// A targeted delegate that logs every call; it claims when told to.
struct Rec : TargetedTouchDelegate {
    // The log is borrowed and has to outlive the delegate. Without the third argument the delegate
    // refuses each touch, so it logs "began" and nothing after it.
    Rec(std::string n, std::vector<std::string>* l, bool c = false) : name(std::move(n)), log(l), claims(c) {}
    // Logs before running the hook, so this entry comes ahead of whatever the hook causes. The
    // claim is read last, which means a hook could still change it.
    bool onTouchBegan(Touch*) override {
        log->push_back(name + " began");
        if (onBegan) onBegan();
        return claims;
    }
    void onTouchMoved(Touch*) override { log->push_back(name + " moved"); }
    void onTouchEnded(Touch* t) override {
        log->push_back(name + " ended");
        // The location is kept because the log holds only names; a test can then check that the
        // end position, not the begin position, arrived.
        lastEnd = t->getLocation();
    }
    void onTouchCancelled(Touch*) override { log->push_back(name + " cancelled"); }
    std::string name;
    std::vector<std::string>* log;
    bool claims;
    std::function<void()> onBegan;
    Vec2 lastEnd;
};

// Standard delegates get touches as a batch and return no claim. The batch size goes into the log,
// so one finger going down reads "std began 1".
struct StdRec : StandardTouchDelegate {
    StdRec(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void onTouchesBegan(const std::vector<Touch*>& t) override {
        log->push_back(name + " began " + Count(t));
    }
    void onTouchesMoved(const std::vector<Touch*>& t) override {
        log->push_back(name + " moved " + Count(t));
    }
    void onTouchesEnded(const std::vector<Touch*>& t) override {
        log->push_back(name + " ended " + Count(t));
    }
    static std::string Count(const std::vector<Touch*>& t) { return std::to_string(t.size()); }
    std::string name;
    std::vector<std::string>* log;
};

// Nobody claims here, so a tap shows up as one "began" per delegate, and the log is simply the
// dispatch order. Lower numbers come first; a and c share priority 0 and keep the order in which
// they were added.
TEST_F(TouchTest, PriorityThenRegistrationOrder) {
    Rec a("a", &events), b("b", &events), c("c", &events), d("d", &events);
    touch()->addTargetedDelegate(&a, 0, true);
    touch()->addTargetedDelegate(&b, kMenuTouchPriority, true);
    touch()->addTargetedDelegate(&c, 0, true);
    touch()->addTargetedDelegate(&d, 1, true);
    touch()->addTargetedDelegate(&a, -500, true);  // already registered: ignored
    touch()->tap(Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"b began", "a began", "c began", "d began"}));
    events.clear();
    // Moving d from 1 to -1 puts it ahead of a and c but still behind b, so a changed priority has
    // to re-sort delegates that are already registered.
    touch()->setPriority(&d, -1);
    touch()->tap(Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"b began", "d began", "a began", "c began"}));
    // The delegates live on this test's stack and the dispatcher outlasts the test body, so they
    // must be taken out before the scope ends.
    touch()->removeAllDelegates();
}

// Sends the same began, moved, ended sequence through three combinations of claim and swallow.
// Swallowing counts only together with a claim: in the first case the first delegate is registered
// as swallowing, yet the touch still reaches the others because it was not claimed.
TEST_F(TouchTest, ClaimingAndSwallowing) {
    struct Case {
        const char* name;
        bool firstClaims, firstSwallows;
        std::vector<std::string> expected;
    } cases[] = {
        {"nobody claims",
         false,
         true,
         {"first began", "second began", "std began 1", "std moved 1", "std ended 1"}},
        {"claims without swallowing",
         true,
         false,
         {"first began", "second began", "std began 1", "first moved", "std moved 1", "first ended",
          "std ended 1"}},
        {"claims and swallows", true, true, {"first began", "first moved", "first ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Log and delegates start afresh for each case, so no claim or entry carries over from the
        // row before.
        events.clear();
        Rec first("first", &events, c.firstClaims);
        Rec second("second", &events, false);
        StdRec standard("std", &events);
        touch()->addStandardDelegate(&standard, -1000);  // standard ones always come after targeted ones
        touch()->addTargetedDelegate(&first, 0, c.firstSwallows);
        // Registered as swallowing but never claiming, so it cannot hide the touch from the
        // standard delegate. It logs "began" only when the first delegate did not swallow.
        touch()->addTargetedDelegate(&second, 1, true);
        touch()->touchBegan(3, Vec2(5, 5));
        touch()->touchMoved(3, Vec2(6, 5));
        touch()->touchEnded(3, Vec2(9, 5));
        EXPECT_EQ(events, c.expected);
        // A delegate that refused the touch gets no end call, so its lastEnd was never written.
        // With a claim it has to hold the position of the end, (9, 5), not of the begin or the
        // move.
        if (c.firstClaims) {
            EXPECT_EQ(first.lastEnd, Vec2(9, 5));
        }
        touch()->removeAllDelegates();
    }
    // A claim ends with a cancel too; input for unknown touches is ignored.
    events.clear();
    Rec only("only", &events, true);
    touch()->addTargetedDelegate(&only, 0, true);
    // The move comes before any begin for id 8, and the end further down comes after the cancel.
    // Neither finds a live touch, so just the begin and the cancel are logged.
    touch()->touchMoved(8, Vec2(0, 0));
    touch()->touchBegan(8, Vec2(0, 0));
    touch()->touchCancelled(8);
    touch()->touchEnded(8, Vec2(0, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"only began", "only cancelled"}));
    touch()->removeAllDelegates();
}

// The first delegate changes the list from inside its own callback. At -1000, late sorts ahead of
// everybody, yet it must not see the touch being dispatched, while b, which stands behind the
// removed delegate, must still get it.
TEST_F(TouchTest, AddAndRemoveDuringDispatchTakeEffectAfterIt) {
    Rec a("a", &events, true), b("b", &events, true), late("late", &events);
    // On the heap, unlike the others, so that it can be destroyed in the middle of a dispatch.
    auto* victim = new Rec("victim", &events);
    a.onBegan = [&] {
        touch()->removeDelegate(victim);
        delete victim;  // gone for good: the dispatcher must not call it
        touch()->addTargetedDelegate(&late, -1000, false);
    };
    touch()->addTargetedDelegate(&a, 0, false);
    touch()->addTargetedDelegate(victim, 1, false);
    touch()->addTargetedDelegate(&b, 2, false);
    touch()->touchBegan(1, Vec2(0, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"a began", "b began"}));
    events.clear();
    // The hook has to go before the next begin: running it again would remove and delete victim a
    // second time.
    a.onBegan = nullptr;
    touch()->touchEnded(1, Vec2(0, 0));  // the claims of this touch still end
    EXPECT_EQ(events, (std::vector<std::string>{"a ended", "b ended"}));
    events.clear();
    // The pending addition is now in force, so late comes first. It does not claim, which is why
    // the log has no "late ended".
    touch()->tap(Vec2(0, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"late began", "a began", "b began", "a ended", "b ended"}));
    touch()->removeAllDelegates();
}

// A layer that takes touches one by one and may leave the tree inside its
// own handler.
class TouchLayer : public Layer {
  public:
    // Mode and priority are set before touches are enabled, while the layer is not running yet.
    // The caller gets an autoreleased object and has to add it to a parent to keep it beyond the
    // pool's next drain.
    static TouchLayer* create(std::vector<std::string>* log, int priority) {
        auto* l = autoreleased(new TouchLayer());
        l->log_ = log;
        l->setTouchMode(TouchMode::OneByOne);
        l->setTouchPriority(priority);
        l->setTouchEnabled(true);
        return l;
    }
    bool onTouchBegan(Touch*) override {
        log_->push_back("layer began");
        return true;
    }
    // The end is logged before the layer leaves its parent. After removeFromParent it still reads
    // isRunning() and log_, so the handler depends on the layer staying alive until it returns.
    void onTouchEnded(Touch*) override {
        log_->push_back("layer ended");
        if (leave) removeFromParent();  // last reference goes here
        if (leave) log_->push_back(isRunning() ? "running" : "left");
    }
    bool leave = false;

  private:
    std::vector<std::string>* log_ = nullptr;
};

// Follows one layer from not running, through running and a change of priority, to removing itself
// during a touch. Registration has to follow the running state: enabling touches alone does not
// register the layer, adding it to the running scene does.
TEST_F(TouchTest, LayersRegisterWhileRunningAndMayRemoveThemselvesInTheirHandler) {
    TouchLayer* l = TouchLayer::create(&events, 0);
    EXPECT_FALSE(touch()->hasDelegate(l));  // not running yet
    scene->addChild(l);
    EXPECT_TRUE(touch()->hasDelegate(l));
    Rec before("menu", &events, false);
    // The menu delegate refuses the touch, so although it comes first and is set to swallow, the
    // layer still gets the tap.
    touch()->addTargetedDelegate(&before, kMenuTouchPriority, true);
    touch()->tap(Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"menu began", "layer began", "layer ended"}));

    l->setTouchPriority(-200);  // registers again at the new priority
    events.clear();
    // At -200 the layer now stands before the menu priority. It claims and swallows, so "menu
    // began" disappears from the log.
    touch()->tap(Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"layer began", "layer ended"}));

    step();  // the pool lets go: only the scene holds the layer now
    l->leave = true;
    events.clear();
    touch()->tap(Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"layer began", "layer ended", "left"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    events.clear();
    // With the layer gone nothing swallows the tap, and the menu delegate hears it again. The
    // pointer l must not be used from here on.
    touch()->tap(Vec2(1, 1));
    EXPECT_EQ(events, (std::vector<std::string>{"menu began"}));

    // Plain layers (all-at-once by default) and colour layers take nothing
    // unless enabled.
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128));
    // The alpha of the colour, 128, becomes the layer's opacity, and a colour layer created
    // without a size comes out as 394 by 700.
    scene->addChild(dim);
    EXPECT_FALSE(dim->isTouchEnabled());
    EXPECT_EQ(dim->getOpacity(), 128);
    EXPECT_EQ(dim->getContentSize(), Size(394, 700));
    touch()->removeAllDelegates();
}

// The delegate claims, so a tap that goes through logs two entries, began and ended. The first tap
// is dropped rather than queued: after dispatch is switched on again just the second one is
// counted.
TEST_F(TouchTest, DisabledDispatchIgnoresInput) {
    Rec a("a", &events, true);
    touch()->addTargetedDelegate(&a, 0, true);
    touch()->setDispatchEvents(false);
    touch()->tap(Vec2(0, 0));
    EXPECT_TRUE(events.empty());
    touch()->setDispatchEvents(true);
    touch()->tap(Vec2(0, 0));
    EXPECT_EQ(events.size(), 2u);
    touch()->removeAllDelegates();
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// A tap that asks for a scene switch: a second tap before the step must not
// reach the outgoing scene; the incoming scene's layers get touches after it.
TEST_F(TouchTest, NoTouchReachesTheOutgoingSceneOnceASwitchIsAsked) {
    TouchLayer* oldLayer = TouchLayer::create(&events, 0);
    scene->addChild(oldLayer);
    Scene* next = Scene::create();
    // The incoming scene's layer writes to a log of its own, since both layers use the same "layer
    // began" text.
    std::vector<std::string> nextEvents;
    next->addChild(TouchLayer::create(&nextEvents, 0));
    Rec outside("loose", &events, false);  // not a node: not tied to a scene
    touch()->addTargetedDelegate(&outside, 10, false);

    oldLayer->leave = false;
    // The old layer claims and swallows at priority 0, so the loose delegate at 10 hears nothing
    // of this first touch.
    touch()->touchBegan(0, Vec2(5, 5));
    director()->replaceScene(next);  // asked while the old layer holds the touch
    touch()->touchEnded(0, Vec2(5, 5));
    // The old layer is skipped now, so nothing swallows and the tap gets through to the loose
    // delegate. That is where "loose began" comes from; the missing "layer ended" shows that even
    // a touch already claimed is no longer finished on the outgoing scene.
    touch()->tap(Vec2(5, 5));
    EXPECT_EQ(events, (std::vector<std::string>{"layer began", "loose began"}));

    // The switch is carried out by the step, not by replaceScene, so the running scene is compared
    // only afterwards.
    step();
    EXPECT_EQ(director()->getRunningScene(), next);
    touch()->tap(Vec2(5, 5));
    EXPECT_EQ(nextEvents, (std::vector<std::string>{"layer began", "layer ended"}));
    touch()->removeDelegate(&outside);
}

// Registering and removing thousands of delegates keeps priority-then-
// registration order (they are merged in place and swept in bulk).
TEST_F(TouchTest, ManyDelegatesKeepTheirOrderThroughBulkRemoval) {
    std::vector<std::unique_ptr<Rec>> recs;
    // Multiples of 3 go in at -1 and the rest at 0, so the two priorities arrive interleaved and
    // have to be sorted apart. No delegate claims or swallows, so each registered one logs a
    // single "began".
    for (int i = 0; i < 2000; ++i) {
        recs.push_back(std::make_unique<Rec>(std::to_string(i), &events, false));
        touch()->addTargetedDelegate(recs.back().get(), i % 3 == 0 ? -1 : 0, false);
    }
    // Keeps the 200 multiples of 10 and removes the other 1800.
    for (int i = 0; i < 2000; ++i)
        if (i % 10 != 0) touch()->removeDelegate(recs[static_cast<std::size_t>(i)].get());
    // A removal has to be visible at once, whenever the dispatcher actually clears the entry out
    // of its list.
    EXPECT_FALSE(touch()->hasDelegate(recs[1].get()));
    touch()->addTargetedDelegate(recs[1].get(), -1, false);  // again, now last of -1
    touch()->tap(Vec2(1, 1));
    // The expected order is built in three parts: the 67 survivors divisible by 3 (0, 30, up to
    // 1980) at -1, then "1", which was added to that priority last, then the other 133 (10, 20, 40
    // and so on) at 0. That makes 201 entries.
    std::vector<std::string> want;
    for (int i = 0; i < 2000; i += 10)
        if (i % 3 == 0) want.push_back(std::to_string(i) + " began");
    want.push_back("1 began");
    for (int i = 0; i < 2000; i += 10)
        if (i % 3 != 0) want.push_back(std::to_string(i) + " began");
    EXPECT_EQ(events, want);
    touch()->removeAllDelegates();
}

}  // namespace
}  // namespace enginetest
