#pragma once
// Touch input and its dispatcher.
//
// Targeted delegates are asked in order of priority (lower first), then of
// registration. A delegate that claims a touch (began returns true) gets its
// moved, ended and cancelled; a swallowing claimant hides the touch from the
// delegates after it. Standard (multi-touch) delegates get every touch after
// the targeted ones, unless it was swallowed. Adding or removing delegates
// while dispatching takes effect after the current dispatch; a delegate
// removed during dispatch gets nothing more. Touches arrive while the
// director is paused. A delegate that is a RefObject (a layer) is kept alive
// while it is called, so it may remove itself from inside its own handler.
// Registering a delegate that is already registered does nothing.
// Once a scene switch is asked for, the outgoing scene's delegates get no
// touch until the switch (only the cancel of a touch they hold).
//
// Priorities in use: menus kMenuTouchPriority (-128), scroll panels 0 and 1,
// layers 0 by default.

#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Geometry.h"

namespace engine {

constexpr int kMenuTouchPriority = -128;

class Touch : public RefObject {
  public:
    Touch(int id, const Vec2& p) : id_(id), start_(p), prev_(p), cur_(p) {}
    int getID() const { return id_; }
    // Design points, origin bottom left.
    Vec2 getLocation() const { return cur_; }
    Vec2 getPreviousLocation() const { return prev_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return cur_ - prev_; }
    void moveTo(const Vec2& p) {
        prev_ = cur_;
        cur_ = p;
    }

  private:
    int id_;
    Vec2 start_, prev_, cur_;
};

class TargetedTouchDelegate {
  public:
    virtual ~TargetedTouchDelegate() = default;
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch*) {}
    virtual void onTouchEnded(Touch*) {}
    virtual void onTouchCancelled(Touch*) {}
};

class StandardTouchDelegate {
  public:
    virtual ~StandardTouchDelegate() = default;
    virtual void onTouchesBegan(const std::vector<Touch*>&) {}
    virtual void onTouchesMoved(const std::vector<Touch*>&) {}
    virtual void onTouchesEnded(const std::vector<Touch*>&) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>&) {}
};

class TouchDispatcher {
  public:
    TouchDispatcher();
    ~TouchDispatcher();

    void addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows);
    void addStandardDelegate(StandardTouchDelegate* d, int priority);
    void removeDelegate(TargetedTouchDelegate* d);
    void removeDelegate(StandardTouchDelegate* d);
    void removeAllDelegates();
    bool hasDelegate(const TargetedTouchDelegate* d) const;
    // The targeted delegates in the order a touch reaches them (pending
    // registrations included, removed ones left out).
    struct TargetedEntry {
        TargetedTouchDelegate* delegate;
        int priority;
        bool swallows;
    };
    std::vector<TargetedEntry> targetedDelegates() const;
    void setPriority(TargetedTouchDelegate* d, int priority);
    void setDispatchEvents(bool on) { enabled_ = on; }

    // Input, in design points.
    void touchBegan(int id, const Vec2& p);
    void touchMoved(int id, const Vec2& p);
    void touchEnded(int id, const Vec2& p);
    void touchCancelled(int id);
    // A whole tap: began then ended at one point.
    void tap(const Vec2& p, int id = 0);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool enabled_ = true;
};

}  // namespace engine
