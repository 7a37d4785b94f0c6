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

    Scheduler();
    ~Scheduler();

    // repeat: extra calls after the first (kRepeatForever: endless).
    // delay: time before the first call; 0 means one interval.
    void schedule(const void* target, const std::string& key, Callback fn, float interval, unsigned repeat,
                  float delay, bool paused);
    void unschedule(const void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;
    void unscheduleAllForTarget(const void* target);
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

    std::size_t timerCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float timeScale_ = 1.0f;
};

}  // namespace engine
