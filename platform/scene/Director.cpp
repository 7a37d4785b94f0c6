/*
 * Drives the game frame by frame and switches between scenes. A requested scene waits in next_
 * until applyPendingScene moves it to running_, which step does before and after the callbacks.
 * Both pointers own a reference, so each path that clears one has to release the scene. Timers and
 * actions share one route, because the action manager is itself registered as an update with the
 * scheduler.
 */
#include "platform/scene/Director.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Ref.h"
#include "platform/scene/Action.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Scheduler.h"
#include "platform/scene/Touch.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes held by static objects may outlive main().
    static Director* director = new Director();
    return director;
}

Director::Director()
    : scheduler_(new Scheduler()), actions_(new ActionManager()), touch_(new TouchDispatcher()) {
    registerActionManager();
}

Director::~Director() = default;

void Director::registerActionManager() {
    ActionManager* am = actions_.get();
    scheduler_->scheduleUpdate(
        am, [am](float dt) { am->update(dt); }, Scheduler::kSystemPriority, false);
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    // Set before onEnter, so code run by it already sees this scene as the running one.
    running_ = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // Retained before the earlier request is released, so asking twice for the same scene cannot
    // destroy it in between.
    scene->retain();
    if (next_) next_->release();
    next_ = scene;
}

Scene* Director::getRunningScene() const {
    return running_;
}
Scene* Director::getNextScene() const {
    return next_;
}

void Director::applyPendingScene() {
    if (!next_) return;
    Scene* incoming = next_;
    // Cleared before the callbacks below, so a replaceScene made from onEnter is kept as a new
    // request and not overwritten.
    next_ = nullptr;
    Scene* old = running_;
    // Switching to the scene that already runs just drops the extra reference; it does not exit or
    // enter again.
    if (incoming == old) {
        incoming->release();
        return;
    }
    running_ = incoming;
    incoming->onEnter();
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}
void Director::stopAnimation() {
    animating_ = false;
}
void Director::startAnimation() {
    animating_ = true;
}
void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) interval_ = seconds;
}

void Director::setContentScaleFactor(float s) {
    if (s > 0) contentScale_ = s;
}

void Director::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    // Sizes that are not positive are ignored, which keeps the divisions in convertFrameToDesign
    // valid. The policy is taken over in either case.
    if (w > 0 && h > 0) design_ = Size(w, h);
    policy_ = policy;
}

void Director::setFrameSize(float w, float h) {
    frame_ = Size(std::max(0.0f, w), std::max(0.0f, h));
}

Size Director::getFrameSize() const {
    if (frame_.width > 0 && frame_.height > 0) return frame_;
    return Size(design_.width * contentScale_, design_.height * contentScale_);
}

// Finds the scale and the centering margins, then flips y. With a 394 x 700 design, a 788 x 1600
// frame and ShowAll, the scale is 2 and oy is 100, so pixel (394, 100) maps to (197, 700), the top
// edge of the design. With NoBorder the margins are zero or negative, as the design overflows the
// frame.
Vec2 Director::convertFrameToDesign(float px, float py) const {
    Size f = getFrameSize();
    float sx = f.width / design_.width, sy = f.height / design_.height;
    if (policy_ == ResolutionPolicy::ShowAll) sx = sy = std::min(sx, sy);
    if (policy_ == ResolutionPolicy::NoBorder) sx = sy = std::max(sx, sy);
    float ox = (f.width - design_.width * sx) / 2, oy = (f.height - design_.height * sy) / 2;
    return Vec2((px - ox) / sx, (f.height - py - oy) / sy);
}

void Director::step(float dt) {
    // inStep_ turns away a step called from inside a timer or action, which would otherwise run
    // the scheduler within itself.
    if (!animating_ || inStep_) return;
    dt = std::max(0.0f, dt);
    // A switch asked for between steps (a tap, the back key) applies before
    // this step's timers, so the old scene's timers never fire after it.
    applyPendingScene();
    inStep_ = true;
    if (!paused_) {
        WallClock::addGameTime(dt);
        scheduler_->update(dt);
    }
    inStep_ = false;
    // Runs while paused too, so a scene can be replaced during a pause.
    applyPendingScene();
    actions_->dropIdleTargets();
    ++frames_;
    // Comes last, so objects autoreleased during the frame stay alive through the callbacks and
    // the scene switch.
    AutoreleasePool::instance().drain();
}

namespace {
// Gathers the layers before any of them is called, parents ahead of children. The references keep
// them alive if a handler changes the tree.
void CollectKeypadLayers(Node* n, std::vector<RefPtr<Layer>>* out) {
    if (auto* l = dynamic_cast<Layer*>(n))
        if (l->isKeypadEnabled() && l->isRunning()) out->emplace_back(l);
    for (Node* c : n->getChildren()) CollectKeypadLayers(c, out);
}
}  // namespace

void Director::dispatchBackKey() {
    if (!running_) return;
    RefPtr<Scene> scene(running_);
    std::vector<RefPtr<Layer>> layers;
    CollectKeypadLayers(scene.get(), &layers);
    for (const RefPtr<Layer>& l : layers)
        if (l->isKeypadEnabled() && l->isRunning()) l->keyBackClicked();
}

void Director::reset() {
    // A pending scene has not been entered through this request, so releasing its reference is
    // enough.
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    if (Scene* s = running_) {
        // Cleared first, so callbacks run by the exit find no running scene.
        running_ = nullptr;
        if (s->isRunning()) s->onExit();
        s->cleanup();
        s->release();
    }
    actions_->removeAllActions();
    actions_->dropIdleTargets();
    scheduler_->unscheduleAll();
    scheduler_->setTimeScale(1.0f);
    touch_->removeAllDelegates();
    touch_->setDispatchEvents(true);
    paused_ = false;
    animating_ = true;
    inStep_ = false;
    interval_ = 1.0 / 60.0;
    contentScale_ = 1.0f;
    design_ = Size(394, 700);
    frame_ = Size(0, 0);
    policy_ = ResolutionPolicy::ExactFit;
    frames_ = 0;
    AutoreleasePool::instance().drain();
}

}  // namespace engine
