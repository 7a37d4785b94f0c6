#pragma once
// Actions, stepped by the ActionManager each frame.
//
// - runAction starts the action at once (start values are captured then); it
//   is first stepped in the next action update, with that frame's dt. On a
//   node that is not running, or is paused, it waits (paused) until the node
//   enters or resumes.
// - An interval action of duration 0 completes, with its end state, on its
//   first step. Elapsed times within a millionth (relative) of the duration
//   count as done, so frame counts do not depend on float rounding.
// - Several actions may run on one node at once. Relative moves (MoveBy,
//   JumpBy, BezierBy) add their own change of position at each step (this
//   step's offset minus the last one's), so any number of them running at
//   once sum, and a position set meanwhile is moved on from. Absolute moves
//   (MoveTo, JumpTo, BezierTo, Place) and every other action set their
//   property from the value captured at their own start. A node's actions
//   are stepped in the order they were started, so when two set the same
//   property in a frame, the one started later wins.
// - Stopping an action (also from inside one of its own callbacks, or by
//   removing the node with cleanup) ends it at once: nothing after the
//   callback in that action runs. What runs is kept alive until it returns.
// - Pausing the node, or removing it without cleanup, inside one of its
//   action callbacks holds the rest of that action (also when the step's
//   time already covers it); the rest runs when the node runs again.
// - FadeIn always runs from 0 to 255, whatever the node's opacity.
// - Ease actions may wrap whole sequences; the callbacks inside then fire at
//   the eased times. Speed may change while its action runs.
// - Tags: getActionByTag looks at a node's top-level running actions only
//   (the earliest started match).
// - An action object runs on one node at a time; the same object may appear
//   more than once in one Sequence.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Geometry.h"
#include "platform/scene/Scheduler.h"

namespace engine {

class Node;

constexpr int kActionTagInvalid = -1;

class Action : public RefObject {
  public:
    // From the scene's small blocks (SmallBlocks.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
    // Binds the action to its target and resets its progress.
    virtual void startWithTarget(Node* target);
    // Unbinds the action from its target (composites stop their parts).
    virtual void stop();
    virtual bool isDone() const;
    // Advances by dt seconds.
    virtual void step(float dt);
    // Applies the action at normalized time t in [0, 1].
    virtual void update(float t);
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Node* target_ = nullptr;  // not retained; the manager keeps the pair alive
    int tag_ = kActionTagInvalid;
};

class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    // True while a composite still has parts to run although its time may be
    // up: its node was paused or left the scene inside one of its callbacks,
    // and the rest runs when the node runs again.
    virtual bool hasPartsLeft() const { return false; }

  protected:
    float duration_ = 0;
};

class ActionInstant : public FiniteTimeAction {
  public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

  protected:
    bool done_ = false;
};

class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    // Time is up and no part is left over (see hasPartsLeft).
    bool isDone() const override;
    void step(float dt) override;
    float getElapsed() const { return static_cast<float>(elapsed_); }
    double getElapsedPrecise() const { return elapsed_; }

  protected:
    explicit ActionInterval(float duration);
    double elapsed_ = 0;
};

// --- composition ---
class Sequence final : public ActionInterval {
  public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool hasPartsLeft() const override { return next_ < parts_.size(); }

  private:
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    // Starts, finishes and moves on to parts as time t reaches them.
    void advance(float t);
    struct Part {
        FiniteTimeAction* action;
        double start, end;  // in the sequence's time
    };
    std::vector<Part> parts_;
    std::size_t next_ = 0;      // first part not finished
    bool nextStarted_ = false;  // parts_[next_] has been started
};

class Spawn : public ActionInterval {
  public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool hasPartsLeft() const override;

  private:
    explicit Spawn(const std::vector<FiniteTimeAction*>& actions);
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool hasPartsLeft() const override { return total_ < times_; }

  private:
    Repeat(FiniteTimeAction* action, unsigned times);
    FiniteTimeAction* inner_;
    unsigned times_;
    unsigned total_ = 0;  // cycles finished
    bool innerStarted_ = false;
};

class RepeatForever : public Action {
  public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_; }

  private:
    explicit RepeatForever(ActionInterval* action);
    ActionInterval* inner_;
};

// Plays its inner action (an interval action or a RepeatForever) at a speed
// factor (>= 0) that may change while it runs.
class Speed : public Action {
  public:
    static Speed* create(Action* action, float speed);
    ~Speed() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    float getSpeed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    Action* getInnerAction() const { return inner_; }

  private:
    Speed(Action* action, float speed);
    Action* inner_;
    float speed_;
};

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float d);
    void update(float) override {}

  private:
    using ActionInterval::ActionInterval;
};

// --- motion ---
class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float d, const Vec2& to);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    MoveTo(float d, const Vec2& v) : ActionInterval(d), end_(v) {}
    Vec2 start_, end_, delta_;
};

class MoveBy : public MoveTo {
  public:
    static MoveBy* create(float d, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    MoveBy(float d, const Vec2& delta) : MoveTo(d, delta), by_(delta) {}
    Vec2 by_, last_;
};

class JumpBy : public ActionInterval {
  public:
    static JumpBy* create(float d, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    JumpBy(float d, const Vec2& delta, float height, int jumps)
        : ActionInterval(d), delta_(delta), height_(height), jumps_(jumps) {}
    Vec2 start_, delta_, last_;
    float height_;
    int jumps_;
    bool relative_ = true;
};

class JumpTo : public JumpBy {
  public:
    static JumpTo* create(float d, const Vec2& to, float height, int jumps);
    void startWithTarget(Node* target) override;

  private:
    JumpTo(float d, const Vec2& to, float height, int jumps) : JumpBy(d, to, height, jumps), to_(to) {
        relative_ = false;
    }
    Vec2 to_;
};

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

class BezierBy : public ActionInterval {
  public:
    static BezierBy* create(float d, const BezierConfig& c);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    BezierBy(float d, const BezierConfig& c) : ActionInterval(d), config_(c) {}
    BezierConfig config_;
    Vec2 start_, last_;
    bool relative_ = true;
};

class BezierTo : public BezierBy {
  public:
    static BezierTo* create(float d, const BezierConfig& c);
    void startWithTarget(Node* target) override;

  private:
    BezierTo(float d, const BezierConfig& c) : BezierBy(d, c), to_(c) { relative_ = false; }
    BezierConfig to_;
};

// --- look ---
class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float d, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    FadeTo(float d, std::uint8_t to) : ActionInterval(d), to_(to) {}
    std::uint8_t from_ = 0, to_;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float d);
    void startWithTarget(Node* target) override;

  private:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float d);

  private:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float d, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    TintTo(float d, Color3B to) : ActionInterval(d), to_(to) {}
    Color3B from_, to_;
};

class TintBy : public ActionInterval {
  public:
    static TintBy* create(float d, short dr, short dg, short db);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    TintBy(float d, short dr, short dg, short db) : ActionInterval(d), dr_(dr), dg_(dg), db_(db) {}
    short dr_, dg_, db_;
    short fromR_ = 0, fromG_ = 0, fromB_ = 0;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float d, float s);
    static ScaleTo* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    float startX_ = 1, startY_ = 1, endX_, endY_, deltaX_ = 0, deltaY_ = 0;
};

class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(float d, float s);
    static ScaleBy* create(float d, float sx, float sy);
    void startWithTarget(Node* target) override;

  private:
    ScaleBy(float d, float sx, float sy) : ScaleTo(d, sx, sy), byX_(sx), byY_(sy) {}
    float byX_, byY_;
};

class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float d, float deg);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateTo(float d, float deg) : ActionInterval(d), to_(deg) {}
    float from_ = 0, to_, delta_ = 0;
};

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float d, float deg);
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateBy(float d, float deg) : ActionInterval(d), by_(deg) {}
    float from_ = 0, by_;
};

// --- instants ---
class Place : public ActionInstant {
  public:
    static Place* create(const Vec2& p);
    void update(float t) override;

  private:
    explicit Place(const Vec2& p) : pos_(p) {}
    Vec2 pos_;
};

class Show : public ActionInstant {
  public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    void update(float t) override;
};

class FlipX : public ActionInstant {
  public:
    static FlipX* create(bool flip);
    void update(float t) override;

  private:
    explicit FlipX(bool f) : flip_(f) {}
    bool flip_;
};

class FlipY : public ActionInstant {
  public:
    static FlipY* create(bool flip);
    void update(float t) override;

  private:
    explicit FlipY(bool f) : flip_(f) {}
    bool flip_;
};

// Removes the target from its parent with cleanup.
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create();
    void update(float t) override;
};

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;

  private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// Call-back that receives the target node.
class CallFuncN : public ActionInstant {
  public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    void update(float t) override;

  private:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    std::function<void(Node*)> fn_;
};

// --- easing (wrap any interval action, whole sequences included) ---
class ActionEase : public ActionInterval {
  public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool hasPartsLeft() const override { return inner_ && inner_->hasPartsLeft(); }
    ActionInterval* getInnerAction() const { return inner_; }

  protected:
    ActionEase(ActionInterval* inner, float rate);
    virtual float ease(float t) const = 0;
    ActionInterval* inner_;
    float rate_;
};

class EaseIn : public ActionEase {
  public:
    static EaseIn* create(ActionInterval* inner, float rate);

  protected:
    float ease(float t) const override;
    using ActionEase::ActionEase;
};

class EaseOut : public ActionEase {
  public:
    static EaseOut* create(ActionInterval* inner, float rate);

  protected:
    float ease(float t) const override;
    using ActionEase::ActionEase;
};

class EaseInOut : public ActionEase {
  public:
    static EaseInOut* create(ActionInterval* inner, float rate);

  protected:
    float ease(float t) const override;
    using ActionEase::ActionEase;
};

// Runs every node's actions; owned by the director, stepped by its scheduler
// (before any timer). Targets are stepped in the order they first got an
// action, each target's actions in the order they were started.
class ActionManager : public SchedulerTarget {
  public:
    ActionManager();
    ~ActionManager();
    // Retains the action and the target while the action runs, and starts
    // it. A target seen for the first time takes `paused`; a known target
    // keeps its state.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    unsigned numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    void update(float dt);
    // Lets go of targets that have no action left (the director calls this
    // once per frame, also while paused).
    void dropIdleTargets();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
