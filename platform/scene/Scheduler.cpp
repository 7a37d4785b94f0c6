#include "platform/scene/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {
namespace {

// Slack for "due": a millionth of the timer's own scale, at least 1 us.
double Slack(double interval, double delay) {
    return 1e-6 * std::max({1.0, interval, delay});
}

}  // namespace

struct Scheduler::Impl {
    struct Timer {
        const void* target = nullptr;
        std::string key;
        Callback fn;
        double interval = 0;
        double firstGap = 0;
        double remaining = 0;
        double slack = 0;
        unsigned repeat = 0;
        unsigned fired = 0;
        bool dead = false;
    };
    struct Update {
        const void* target = nullptr;
        Callback fn;
        int priority = 0;
        std::uint64_t seq = 0;
        bool dead = false;
    };
    struct Target {
        bool paused = false;
        std::unordered_map<std::string, Timer*> timers;  // live ones, by key
        Update* update = nullptr;
    };

    std::vector<Timer*> timers;    // schedule order; dead ones wait for compaction
    std::vector<Update*> updates;  // priority, then registration
    std::vector<Update*> pendingUpdates;
    std::unordered_map<const void*, Target> targets;
    std::size_t deadTimers = 0, deadUpdates = 0;  // waiting for compaction
    std::vector<const void*> deferredErase;       // targets to look at once the update ends
    std::uint64_t seq = 0;
    bool updating = false;
    int bulk = 0;  // inside a bulk unschedule: compaction waits until it ends
    double now = 0;

    ~Impl() {
        for (Timer* t : timers) delete t;
        for (Update* u : updates) delete u;
        for (Update* u : pendingUpdates) delete u;
    }

    Target& targetFor(const void* target, bool paused) {
        auto it = targets.find(target);
        if (it != targets.end()) return it->second;
        Target& t = targets[target];
        t.paused = paused;
        return t;
    }

    bool isPaused(const void* target) const {
        auto it = targets.find(target);
        return it != targets.end() && it->second.paused;
    }

    Timer* findTimer(const void* target, const std::string& key) const {
        auto it = targets.find(target);
        if (it == targets.end()) return nullptr;
        auto t = it->second.timers.find(key);
        return t == it->second.timers.end() ? nullptr : t->second;
    }

    void killTimer(Timer* t) {
        if (t->dead) return;
        t->dead = true;
        ++deadTimers;
        auto it = targets.find(t->target);
        if (it != targets.end()) {
            auto k = it->second.timers.find(t->key);
            if (k != it->second.timers.end() && k->second == t) it->second.timers.erase(k);
        }
        // The slot in the schedule-order list is reclaimed in bulk, so that
        // unscheduling many timers stays linear; what the callback holds goes
        // now (unless it is the one running).
        if (!updating) t->fn = nullptr;
        eraseIfEmpty(t->target);
        compactIfSparse();
    }

    void killUpdate(Update* u) {
        if (u->dead) return;
        u->dead = true;
        ++deadUpdates;
        auto it = targets.find(u->target);
        if (it != targets.end() && it->second.update == u) it->second.update = nullptr;
        if (!updating) u->fn = nullptr;
        eraseIfEmpty(u->target);
        compactIfSparse();
    }

    void eraseIfEmpty(const void* target) {
        if (updating) {
            deferredErase.push_back(target);  // looked at after the update
            return;
        }
        auto it = targets.find(target);
        if (it != targets.end() && it->second.timers.empty() && !it->second.update) targets.erase(it);
    }

    void insertUpdate(Update* u) {
        auto pos = std::upper_bound(updates.begin(), updates.end(), u, [](const Update* a, const Update* b) {
            return a->priority != b->priority ? a->priority < b->priority : a->seq < b->seq;
        });
        updates.insert(pos, u);
    }

    void compactIfSparse() {
        if (updating || bulk > 0) return;
        if (deadTimers * 2 > timers.size() + 16 ||
            deadUpdates * 2 > updates.size() + pendingUpdates.size() + 16)
            compact();
    }

    void compact() {
        auto deadTimer = [](Timer* t) {
            if (!t->dead) return false;
            delete t;
            return true;
        };
        timers.erase(std::remove_if(timers.begin(), timers.end(), deadTimer), timers.end());
        auto deadUpdate = [](Update* u) {
            if (!u->dead) return false;
            delete u;
            return true;
        };
        updates.erase(std::remove_if(updates.begin(), updates.end(), deadUpdate), updates.end());
        pendingUpdates.erase(std::remove_if(pendingUpdates.begin(), pendingUpdates.end(), deadUpdate),
                             pendingUpdates.end());
        for (Update* u : pendingUpdates) insertUpdate(u);
        pendingUpdates.clear();
        deadTimers = deadUpdates = 0;
        // Targets whose last timer or update went during an update.
        std::vector<const void*> erase;
        erase.swap(deferredErase);
        for (const void* t : erase) eraseIfEmpty(t);
    }
};

Scheduler::Scheduler() : impl_(new Impl) {}
Scheduler::~Scheduler() = default;

void Scheduler::schedule(const void* target, const std::string& key, Callback fn, float interval,
                         unsigned repeat, float delay, bool paused) {
    Impl& m = *impl_;
    if (Impl::Timer* old = m.findTimer(target, key)) m.killTimer(old);
    auto* t = new Impl::Timer;
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    double d = std::max(0.0f, delay);
    t->remaining = d > 0 ? d : t->interval;
    t->firstGap = t->remaining;
    t->slack = Slack(t->interval, d);
    m.targetFor(target, paused).timers[key] = t;
    m.timers.push_back(t);
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    if (Impl::Timer* t = impl_->findTimer(target, key)) impl_->killTimer(t);
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    return impl_->findTimer(target, key) != nullptr;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    Impl& m = *impl_;
    auto it = m.targets.find(target);
    if (it == m.targets.end()) return;
    // The target's own table is taken whole: each timer is marked dead
    // without a lookup by key (a callback freed here may schedule anew).
    std::unordered_map<std::string, Impl::Timer*> timers;
    timers.swap(it->second.timers);
    Impl::Update* u = it->second.update;
    ++m.bulk;
    for (auto& kv : timers) {
        Impl::Timer* t = kv.second;
        if (t->dead) continue;
        t->dead = true;
        ++m.deadTimers;
        if (!m.updating) t->fn = nullptr;
    }
    if (u) m.killUpdate(u);
    m.eraseIfEmpty(target);
    --m.bulk;
    m.compactIfSparse();
}

void Scheduler::unscheduleAll() {
    Impl& m = *impl_;
    std::vector<Impl::Timer*> timers = m.timers;
    ++m.bulk;
    for (Impl::Timer* t : timers) m.killTimer(t);
    std::vector<Impl::Update*> updates = m.updates;
    updates.insert(updates.end(), m.pendingUpdates.begin(), m.pendingUpdates.end());
    for (Impl::Update* u : updates)
        if (u->priority != kSystemPriority) m.killUpdate(u);
    --m.bulk;
    m.compactIfSparse();
}

void Scheduler::scheduleUpdate(const void* target, Callback fn, int priority, bool paused) {
    Impl& m = *impl_;
    if (Impl::Update* old = m.targetFor(target, paused).update) m.killUpdate(old);
    auto* u = new Impl::Update;
    u->target = target;
    u->fn = std::move(fn);
    u->priority = priority;
    u->seq = ++m.seq;
    m.targetFor(target, paused).update = u;
    if (m.updating)
        m.pendingUpdates.push_back(u);
    else
        m.insertUpdate(u);
}

void Scheduler::unscheduleUpdate(const void* target) {
    Impl& m = *impl_;
    auto it = m.targets.find(target);
    if (it != m.targets.end() && it->second.update) m.killUpdate(it->second.update);
}

void Scheduler::pauseTarget(const void* target) {
    auto it = impl_->targets.find(target);
    if (it != impl_->targets.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    auto it = impl_->targets.find(target);
    if (it != impl_->targets.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    return impl_->isPaused(target);
}

std::size_t Scheduler::timerCount() const {
    return impl_->timers.size() - impl_->deadTimers;
}

double Scheduler::elapsedTime() const {
    return impl_->now;
}

void Scheduler::update(float frameDt) {
    Impl& m = *impl_;
    if (m.updating) return;  // no re-entrant steps
    double dt = std::max(0.0, static_cast<double>(frameDt) * timeScale_);
    m.updating = true;
    m.now += dt;
    // Timers added from here on (an update, an action callback, a timer) sit
    // past `count` and first run in the next step, whatever the phase.
    const std::size_t count = m.timers.size();

    // Per-frame updates (new ones wait in pendingUpdates).
    for (std::size_t i = 0; i < m.updates.size(); ++i) {
        Impl::Update* u = m.updates[i];
        if (u->dead || m.isPaused(u->target)) continue;
        u->fn(static_cast<float>(dt));
    }

    // Timers in schedule order; each fires as often as it is due.
    for (std::size_t i = 0; i < count; ++i) {
        Impl::Timer* t = m.timers[i];
        if (t->dead || m.isPaused(t->target)) continue;
        t->remaining -= dt;
        while (!t->dead && t->remaining <= t->slack && !m.isPaused(t->target)) {
            double gap = t->fired == 0 ? t->firstGap : t->interval;
            if (gap <= 0) gap = dt;
            ++t->fired;
            bool last = t->repeat != kRepeatForever && t->fired > t->repeat;
            t->fn(static_cast<float>(gap));
            if (t->dead) break;
            if (last) {
                m.killTimer(t);
                break;
            }
            if (t->interval <= 0) {
                t->remaining = 0;  // once per step
                break;
            }
            t->remaining += t->interval;
        }
    }

    m.updating = false;
    m.compact();
}

}  // namespace engine
