#pragma once
// Timers, stepped by the director with the frame's dt (virtual time only).
//
// - Timers due in one step fire in the order they were scheduled; a large
//   step fires a repeating timer as many times as it is due, in order.
// - A timer may unschedule itself (or anything else) from inside its
//   callback; timers scheduled inside a callback survive, also after an
//   unscheduleAll in the same callback.
// - Scheduling a key that is already scheduled for the target replaces its
//   interval, repeat and delay (and restarts its count-down).
// - A paused target keeps its remaining time.
// - Timers and update callbacks added during update() (from a per-frame
//   update, an action callback or a timer alike) first run in the next
//   update(). dt given to a timer is the time since its previous call (the
//   nominal interval when a large step catches up, the step for interval 0).
// - Times within a millionth (relative) of a due time count as due, so that
//   frame counts do not depend on float rounding.
// - Timers live in a pool: unscheduling (one, a target's, all) frees nothing;
//   the slots of dead timers are taken back in bulk after an update.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class RefObject;

// Anything that has timers or an update (nodes, the action manager): the
// scheduler keeps the number of its entry in it, so that finding a target's
// timers takes no lookup. A target belongs to one scheduler.
class SchedulerTarget {
  protected:
    SchedulerTarget() = default;
    ~SchedulerTarget() = default;

    // False: the target has no timer and no update (true may be either).
    bool mayHaveTimers() const { return schedulerEntry_ != 0xffffffffu; }

  private:
    friend class Scheduler;
    mutable std::uint32_t schedulerEntry_ = 0xffffffffu;
};

class Scheduler {
  public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = 0xffffffffu;
    // Update priority of engine parts (the action manager); unscheduleAll
    // keeps updates at this priority.
    static constexpr int kSystemPriority = -2147483647 - 1;

    Scheduler();
    ~Scheduler();

    // repeat: extra calls after the first (kRepeatForever: endless).
    // delay: time before the first call; 0 means one interval. A target
    // seen for the first time takes `paused`; a known target keeps its state.
    // owner (optional) is retained while the callback runs.
    void schedule(const SchedulerTarget* target, const std::string& key, Callback fn, float interval,
                  unsigned repeat, float delay, bool paused, RefObject* owner = nullptr);
    void unschedule(const SchedulerTarget* target, const std::string& key);
    bool isScheduled(const SchedulerTarget* target, const std::string& key) const;
    void unscheduleAllForTarget(const SchedulerTarget* target);
    // Every timer and update except the system ones.
    void unscheduleAll();

    // Per-frame update callbacks, called before timers, in order of priority
    // then registration.
    void scheduleUpdate(const SchedulerTarget* target, Callback fn, int priority, bool paused);
    void unscheduleUpdate(const SchedulerTarget* target);

    void pauseTarget(const SchedulerTarget* target);
    void resumeTarget(const SchedulerTarget* target);
    bool isTargetPaused(const SchedulerTarget* target) const;

    // Time scale applied to every dt (1 = normal).
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

    // While one lives, the slots of dead timers are not taken back: a tree's
    // cleanup takes them back once, when it ends.
    class Bulk {
      public:
        explicit Bulk(Scheduler& s);
        ~Bulk();
        Bulk(const Bulk&) = delete;
        Bulk& operator=(const Bulk&) = delete;

      private:
        Scheduler& s_;
    };

    // Live timers (all targets).
    std::size_t timerCount() const;
    // Scheduler time: the sum of every (scaled) dt given to update().
    double elapsedTime() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float timeScale_ = 1.0f;
};

}  // namespace engine
