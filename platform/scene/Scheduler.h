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

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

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
    void schedule(const void* target, const std::string& key, Callback fn, float interval, unsigned repeat,
                  float delay, bool paused);
    void unschedule(const void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;
    void unscheduleAllForTarget(const void* target);
    // Every timer and update except the system ones.
    void unscheduleAll();

    // Per-frame update callbacks, called before timers, in order of priority
    // then registration.
    void scheduleUpdate(const void* target, Callback fn, int priority, bool paused);
    void unscheduleUpdate(const void* target);

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Time scale applied to every dt (1 = normal).
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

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
