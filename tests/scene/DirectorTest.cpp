/*
 * Exercises the director, which owns the running scene and drives the frame loop: scene switches,
 * pause, stopped animation, the autorelease pool, coordinate conversion, the back key and reset.
 * Small scene and layer classes append to a shared log or counter, so the tests can compare not
 * only what happened but in which order. Most tests set up a scene, call the director, advance it
 * with step() and then look at the log. The logs are held by raw pointer and must outlive the
 * objects that write to them.
 */
#include "SceneFixture.h"

namespace enginetest {
namespace {

class DirectorTest : public SceneTest {};

// Logs entering, leaving and deletion under its name. The hooks log before they call the base
// class, so an entry marks the start of the change. The destructor logs too, which lets a test see
// when the last reference went.
class HookScene : public Scene {
  public:
    static HookScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* s = autoreleased(new HookScene());
        s->name_ = name;
        s->log_ = log;
        return s;
    }
    void onEnter() override {
        log_->push_back("enter " + name_);
        Scene::onEnter();
    }
    void onExit() override {
        log_->push_back("exit " + name_);
        Scene::onExit();
    }
    ~HookScene() override { log_->push_back("delete " + name_); }

  private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

// Logs back-key events and asks for them on creation; a test that wants a layer without them has
// to switch the keypad off again. With `removeSelf` set it leaves its parent from within the
// handler.
class KeyLayer : public Layer {
  public:
    static KeyLayer* create(const std::string& name, std::vector<std::string>* log) {
        auto* l = autoreleased(new KeyLayer());
        l->name_ = name;
        l->log_ = log;
        l->setKeypadEnabled(true);
        return l;
    }
    void keyBackClicked() override {
        log_->push_back("back " + name_);
        if (removeSelf) removeFromParent();
    }
    bool removeSelf = false;

  private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

// Stands for a button that resumes the game: it accepts a touch wherever it lands, then counts it
// and resumes the director when the touch ends. The counter is dereferenced without a check, so a
// layer created with null must not receive a tap.
class TapLayer : public Layer {
  public:
    static TapLayer* create(int* taps) {
        auto* l = autoreleased(new TapLayer());
        l->taps_ = taps;
        l->setTouchMode(TouchMode::OneByOne);
        l->setTouchEnabled(true);
        return l;
    }
    bool onTouchBegan(Touch*) override { return true; }
    void onTouchEnded(Touch*) override {
        ++*taps_;
        Director::getInstance()->resume();
    }

  private:
    int* taps_ = nullptr;
};

// A switch requested during a step waits until that step's callbacks are done; one requested
// between steps is applied before the next step runs timers. In both cases the old scene's timers
// and actions get no further turn.
TEST_F(DirectorTest, ReplaceSceneTakesEffectAfterTheStepsCallbacks) {
    Node* a = addNode();
    HookScene* b = HookScene::create("b", &events);
    HookScene* lost = HookScene::create("lost", &events);
    int oldTimer = 0, oldAction = 0, afterSwitch = 0;
    a->scheduleOnce(
        "switch",
        [&](float) {
            director()->replaceScene(lost);
            director()->replaceScene(b);  // the last call of the step wins
            EXPECT_EQ(director()->getRunningScene(), scene);
            EXPECT_EQ(director()->getNextScene(), b);
        },
        0.1f);
    // Due in the same step as the switch, so it shows whether the old scene's remaining callbacks
    // still get their turn.
    a->schedule(
        "same step", [&](float) { ++afterSwitch; }, 0.1f);
    a->schedule(
        "old", [&](float) { ++oldTimer; }, 0.05f);
    a->runAction(Sequence::create({DelayTime::create(0.3f), CallFunc::create([&] { ++oldAction; })}));
    step(0.1f);
    EXPECT_EQ(afterSwitch, 1);  // still ran: the switch waits for the step to end
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_EQ(director()->getNextScene(), nullptr);
    // `lost` was replaced before it was applied, so it is deleted without ever being entered. The
    // fixture's own scene has no hooks and leaves no entry.
    EXPECT_EQ(events, (std::vector<std::string>{"enter b", "delete lost"}));
    // Taken after the switch, because only calls from here on would be wrong; the timer may well
    // have run during the shared step.
    int timerBefore = oldTimer;
    // One second in all, well past the 0.3 s at which the old scene's action would have fired.
    step(0.1f, 10);
    EXPECT_EQ(oldTimer, timerBefore);
    EXPECT_EQ(oldAction, 0);
    EXPECT_EQ(afterSwitch, 1);

    // Between steps (a tap): applied at the start of the next step, so the
    // old scene's timers do not fire again.
    HookScene* c = HookScene::create("c", &events);
    Node* inB = Node::create();
    b->addChild(inB);
    int bTicks = 0;
    // An interval of 0 means every step, so a single timer pass over the old scene would show up
    // in the count.
    inB->schedule(
        "t", [&](float) { ++bTicks; }, 0);
    events.clear();
    director()->replaceScene(c);
    EXPECT_EQ(director()->getRunningScene(), b);
    step();
    EXPECT_EQ(bTicks, 0);
    // The new scene enters before the old one leaves, and the old one is deleted last.
    EXPECT_EQ(events, (std::vector<std::string>{"enter c", "exit b", "delete b"}));
    step(0.1f, 3);
    EXPECT_EQ(bTicks, 0);
}

TEST_F(DirectorTest, PauseStopsTimersAndActionsButTouchesBackKeyAndSwitchesArrive) {
    Node* n = addNode();
    int ticks = 0, taps = 0;
    n->schedule(
        "t", [&](float) { ++ticks; }, 0);
    n->runAction(MoveBy::create(1, Vec2(10, 0)));
    scene->addChild(TapLayer::create(&taps));
    scene->addChild(KeyLayer::create("k", &events));
    director()->pause();
    // Half a second of paused time. None of it may be made up later: the first step after resuming
    // gives one tick and x = 0.1 * 10 = 1.
    step(0.1f, 5);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(n->getPositionX(), 0);
    director()->dispatchBackKey();
    EXPECT_EQ(events, (std::vector<std::string>{"back k"}));
    EXPECT_TRUE(director()->isPaused());
    director()->getTouchDispatcher()->tap(Vec2(10, 10));  // the pause panel's button resumes
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(director()->isPaused());
    step(0.1f);
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(n->getPositionX(), 1, 1e-4);

    // Paused a second time to show that a pending scene switch is applied even while timers and
    // actions stand still.
    director()->pause();
    Scene* next = Scene::create();
    director()->replaceScene(next);
    step();
    EXPECT_EQ(director()->getRunningScene(), next);
}

// Stopping the animation goes further than pausing: step() does no frame at all, so the frame
// counter and the autorelease pool stand still too.
TEST_F(DirectorTest, StopAnimationFreezesTheFrameLoop) {
    Node* n = addNode();
    int ticks = 0;
    n->schedule(
        "t", [&](float) { ++ticks; }, 0);
    step(0.1f, 2);
    director()->stopAnimation();
    EXPECT_FALSE(director()->isAnimating());
    unsigned long frames = director()->frameCount();
    // Held both by this RefPtr and by the pool. The count drops to 1 only when the pool is
    // drained, which makes it a gauge for whether a frame ran.
    RefPtr<Node> probe(Node::create());
    int poolBefore = probe->getReferenceCount();
    step(0.1f, 5);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(director()->frameCount(), frames);
    EXPECT_EQ(probe->getReferenceCount(), poolBefore);  // the pool is not drained either
    director()->startAnimation();
    step(0.1f);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(probe->getReferenceCount(), 1);
}

TEST_F(DirectorTest, AutoreleasePoolIsDrainedEveryFrame) {
    // Clears a flag through a raw pointer on destruction, so `alive` must be set before the object
    // can be deleted.
    struct Probe : RefObject {
        bool* alive;
        ~Probe() override { *alive = false; }
    };
    bool loose = true, kept = true;
    auto* a = autoreleased(new Probe());
    a->alive = &loose;
    auto* b = autoreleased(new Probe());
    b->alive = &kept;
    // A reference of its own on top of the pool's; draining takes away only the pool's, so this
    // object outlives the step.
    b->retain();
    step();
    EXPECT_FALSE(loose);
    EXPECT_TRUE(kept);
    // Drops the last reference and deletes the object at once, without waiting for a frame. `b`
    // must not be used after this.
    b->release();
    EXPECT_FALSE(kept);
}

// Frame pixels count down from the top left and design points count up from the bottom left, so
// the conversion flips y as well as scaling.
TEST_F(DirectorTest, ScreenSettingsAndFrameToDesignConversion) {
    EXPECT_EQ(director()->getWinSize(), Size(394, 700));
    EXPECT_EQ(director()->getResolutionPolicy(), ResolutionPolicy::ExactFit);
    director()->setContentScaleFactor(2.0f);
    EXPECT_EQ(director()->getFrameSize(), Size(788, 1400));
    director()->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30);
    // ExactFit scales each axis alone: in a 394 x 350 frame y is halved, so pixel 175 is 350
    // points from the top. ShowAll uses one scale for both: 788 x 700 allows min(2, 1) = 1, the
    // picture is 394 wide, and bars of (788 - 394) / 2 = 197 pixels stand at each side, so pixel x
    // = 197 is design x = 0.
    struct Case {
        ResolutionPolicy policy;
        Size frame;
        Vec2 pixel, design;
    } cases[] = {
        {ResolutionPolicy::ExactFit, {788, 1400}, {0, 0}, {0, 700}},       // top left
        {ResolutionPolicy::ExactFit, {788, 1400}, {788, 1400}, {394, 0}},  // bottom right
        {ResolutionPolicy::ExactFit, {394, 350}, {197, 175}, {197, 350}},  // squashed, centre
        {ResolutionPolicy::ShowAll, {788, 700}, {394, 700}, {197, 0}},     // pillar box
        {ResolutionPolicy::ShowAll, {788, 700}, {197, 350}, {0, 350}},     // left edge of the picture
    };
    for (const Case& c : cases) {
        director()->setDesignResolutionSize(394, 700, c.policy);
        director()->setFrameSize(c.frame.width, c.frame.height);
        Vec2 d = director()->convertFrameToDesign(c.pixel.x, c.pixel.y);
        EXPECT_NEAR(d.x, c.design.x, 1e-3) << c.pixel.x << "," << c.pixel.y;
        EXPECT_NEAR(d.y, c.design.y, 1e-3) << c.pixel.x << "," << c.pixel.y;
    }
    // Must also undo the scale factor and frame interval set at the top of the test, not only the
    // scene.
    director()->reset();
    EXPECT_EQ(director()->getContentScaleFactor(), 1.0f);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
}

TEST_F(DirectorTest, BackKeyGoesToRunningLayersThatAskedForIt) {
    KeyLayer* top = KeyLayer::create("top", &events);
    scene->addChild(top);
    KeyLayer* nested = KeyLayer::create("nested", &events);
    nested->removeSelf = true;  // removes itself inside the handler
    // Placed one level deeper, under a plain node, so the key has to reach layers throughout the
    // tree and not just the scene's direct children.
    addNode()->addChild(nested);
    KeyLayer* deaf = KeyLayer::create("deaf", &events);
    deaf->setKeypadEnabled(false);
    scene->addChild(deaf);
    KeyLayer* offstage = KeyLayer::create("offstage", &events);
    // Holds the layer without giving it a parent: it has the keypad enabled, yet must hear nothing
    // because it is not in the running scene.
    RefPtr<Layer> keep(offstage);
    director()->dispatchBackKey();
    EXPECT_EQ(events, (std::vector<std::string>{"back top", "back nested"}));
    events.clear();
    // The nested layer left the scene while handling the first key, so only `top` is still there
    // to answer.
    director()->dispatchBackKey();
    EXPECT_EQ(events, (std::vector<std::string>{"back top"}));
}

TEST_F(DirectorTest, ResetEndsTheSceneAndClearsTimersActionsAndDelegates) {
    HookScene* s = HookScene::create("s", &events);
    director()->replaceScene(s);
    // Applies the switch and drains the pool's reference to `s`, so that the reset below can
    // delete the scene immediately.
    step();
    Node* n = Node::create();
    s->addChild(n);
    n->schedule(
        "t", [](float) {}, 1);
    n->runAction(MoveBy::create(1, Vec2(1, 1)));
    // The null counter is fine only because no touch is sent in this test; the layer is here to
    // leave a touch registration for the reset to deal with.
    s->addChild(TapLayer::create(nullptr));
    // Paused on purpose, so that the check after the reset proves the flag was cleared.
    director()->pause();
    events.clear();
    director()->reset();
    // No step runs between the reset and this check, so leaving and deletion must both happen
    // inside reset() itself.
    EXPECT_EQ(events, (std::vector<std::string>{"exit s", "delete s"}));
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(director()->frameCount(), 0u);
    // The action manager still runs after a reset.
    Scene* fresh = Scene::create();
    director()->runWithScene(fresh);
    Node* m = Node::create();
    fresh->addChild(m);
    m->runAction(MoveBy::create(0.1f, Vec2(3, 0)));
    step(0.1f);
    EXPECT_EQ(m->getPositionX(), 3);
}

}  // namespace
}  // namespace enginetest
