#include "platform/scene/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "platform/core/Ref.h"

namespace engine {
namespace {

// Slack for "due": a millionth of the timer's own scale, at least 1 us.
double Slack(double interval, double delay) {
    return 1e-6 * std::max({1.0, interval, delay});
}

constexpr std::uint32_t kNoTarget = 0xffffffffu;
constexpr std::size_t kKeyIndexFrom = 8;  // timers of one target before keys are hashed
constexpr std::size_t kPoolChunk = 256;

}  // namespace

struct Scheduler::Impl {
    struct Timer {
        const SchedulerTarget* target = nullptr;
        std::uint32_t targetIdx = kNoTarget;
        RefObject* owner = nullptr;
        std::string key;
        Callback fn;
        double interval = 0;
        double firstGap = 0;
        double remaining = 0;
        double slack = 0;
        unsigned repeat = 0;
        unsigned fired = 0;
        bool dead = false;
        Timer* prev = nullptr;  // the target's live timers
        Timer* next = nullptr;
    };
    struct Update {
        const SchedulerTarget* target = nullptr;
        Callback fn;
        int priority = 0;
        std::uint64_t seq = 0;
        bool dead = false;
    };
    struct Target {
        const SchedulerTarget* key = nullptr;
        bool paused = false;
        Timer* first = nullptr;  // live timers
        std::size_t count = 0;
        std::unique_ptr<std::unordered_map<std::string_view, Timer*>> byKey;  // once it has many
        Update* update = nullptr;
    };

    std::vector<Timer*> timers;    // schedule order; dead ones wait for compaction
    std::vector<Update*> updates;  // priority, then registration
    std::vector<Update*> pendingUpdates;
    // Targets: a pool of entries, each target holding the number of its own,
    // so that targets come and go without a heap block or a lookup each.
    std::vector<Target> targets;
    std::vector<std::uint32_t> freeTargets;
    // Timer pool.
    std::vector<std::unique_ptr<Timer[]>> chunks;
    std::vector<Timer*> freeTimers;
    std::vector<Callback> graveyard;  // callbacks dropped by a compaction, destroyed last

    std::size_t deadTimers = 0, deadUpdates = 0;  // waiting for compaction
    std::uint64_t seq = 0;
    bool updating = false;
    bool compacting = false;
    int bulk = 0;  // inside a bulk unschedule: compaction waits until it ends
    double now = 0;

    ~Impl() {
        for (Update* u : updates) delete u;
        for (Update* u : pendingUpdates) delete u;
    }

    // --- targets ---

    std::uint32_t findTarget(const SchedulerTarget* target) const {
        std::uint32_t idx = target->schedulerEntry_;
        return idx < targets.size() && targets[idx].key == target ? idx : kNoTarget;
    }

    std::uint32_t targetFor(const SchedulerTarget* target, bool paused) {
        std::uint32_t idx = findTarget(target);
        if (idx != kNoTarget) return idx;
        if (!freeTargets.empty()) {
            idx = freeTargets.back();
            freeTargets.pop_back();
        } else {
            idx = static_cast<std::uint32_t>(targets.size());
            targets.emplace_back();
        }
        Target& t = targets[idx];
        t.key = target;
        t.paused = paused;
        target->schedulerEntry_ = idx;
        return idx;
    }

    void dropTarget(std::uint32_t idx) {
        Target& t = targets[idx];
        t.key->schedulerEntry_ = kNoTarget;
        t.key = nullptr;
        t.paused = false;
        t.first = nullptr;
        t.count = 0;
        t.byKey.reset();
        t.update = nullptr;
        freeTargets.push_back(idx);
    }

    bool isPaused(const SchedulerTarget* target) const {
        std::uint32_t idx = findTarget(target);
        return idx != kNoTarget && targets[idx].paused;
    }

    // A target without timers and update is forgotten at once (its dead
    // timers no longer read it), so that it may be deleted right after.
    void eraseIfEmpty(const SchedulerTarget* target) {
        std::uint32_t idx = findTarget(target);
        if (idx != kNoTarget && targets[idx].count == 0 && !targets[idx].update) dropTarget(idx);
    }

    // --- timers by target ---

    Timer* findTimer(const SchedulerTarget* target, const std::string& key) const {
        std::uint32_t idx = findTarget(target);
        if (idx == kNoTarget) return nullptr;
        const Target& tg = targets[idx];
        if (tg.byKey) {
            auto it = tg.byKey->find(std::string_view(key));
            return it == tg.byKey->end() ? nullptr : it->second;
        }
        for (Timer* t = tg.first; t; t = t->next)
            if (t->key == key) return t;
        return nullptr;
    }

    void link(Timer* t) {
        Target& tg = targets[t->targetIdx];
        t->prev = nullptr;
        t->next = tg.first;
        if (tg.first) tg.first->prev = t;
        tg.first = t;
        ++tg.count;
        if (tg.byKey) {
            (*tg.byKey)[std::string_view(t->key)] = t;
        } else if (tg.count > kKeyIndexFrom) {
            tg.byKey = std::make_unique<std::unordered_map<std::string_view, Timer*>>();
            for (Timer* o = tg.first; o; o = o->next) (*tg.byKey)[std::string_view(o->key)] = o;
        }
    }

    void unlink(Timer* t) {
        Target& tg = targets[t->targetIdx];
        if (t->prev)
            t->prev->next = t->next;
        else
            tg.first = t->next;
        if (t->next) t->next->prev = t->prev;
        t->prev = t->next = nullptr;
        --tg.count;
        if (tg.byKey) tg.byKey->erase(std::string_view(t->key));
    }

    Timer* allocTimer() {
        if (freeTimers.empty()) {
            chunks.emplace_back(new Timer[kPoolChunk]);
            Timer* chunk = chunks.back().get();
            for (std::size_t i = kPoolChunk; i-- > 0;) freeTimers.push_back(&chunk[i]);
        }
        Timer* t = freeTimers.back();
        freeTimers.pop_back();
        return t;
    }

    void killTimer(Timer* t) {
        if (t->dead) return;
        t->dead = true;
        ++deadTimers;
        unlink(t);
        // The slot in the schedule-order list is reclaimed in bulk, so that
        // unscheduling many timers stays linear; what the callback holds goes
        // now (unless it is the one running), after the books are straight.
        Callback drop;
        if (!updating) drop.swap(t->fn);
        eraseIfEmpty(t->target);
        compactIfSparse();
    }

    void killUpdate(Update* u) {
        if (u->dead) return;
        u->dead = true;
        ++deadUpdates;
        std::uint32_t idx = findTarget(u->target);
        if (idx != kNoTarget && targets[idx].update == u) targets[idx].update = nullptr;
        Callback drop;
        if (!updating) drop.swap(u->fn);
        eraseIfEmpty(u->target);
        compactIfSparse();
    }

    void insertUpdate(Update* u) {
        auto pos = std::upper_bound(updates.begin(), updates.end(), u, [](const Update* a, const Update* b) {
            return a->priority != b->priority ? a->priority < b->priority : a->seq < b->seq;
        });
        updates.insert(pos, u);
    }

    void compactIfSparse() {
        if (updating || bulk > 0 || compacting) return;
        if (deadTimers * 2 > timers.size() + 16 ||
            deadUpdates * 2 > updates.size() + pendingUpdates.size() + 16)
            compact();
    }

    void compact() {
        if (compacting) return;
        if (deadTimers == 0 && deadUpdates == 0 && pendingUpdates.empty()) return;
        compacting = true;
        // Dead slots go back to the pool; their callbacks are destroyed last,
        // once the lists are whole again (a callback's captures may reach
        // back into the scheduler).
        std::size_t kept = 0;
        for (std::size_t i = 0; i < timers.size(); ++i) {
            // Timers are read in turn, the ones ahead asked for early.
            if (i + 32 < timers.size()) __builtin_prefetch(timers[i + 32]);
            Timer* t = timers[i];
            if (!t->dead) {
                timers[kept++] = t;
                continue;
            }
            if (t->fn) graveyard.push_back(std::move(t->fn));
            t->fn = nullptr;
            t->owner = nullptr;
            t->targetIdx = kNoTarget;
            freeTimers.push_back(t);
        }
        timers.resize(kept);
        std::vector<Update*> deadOnes;
        auto deadUpdate = [&deadOnes](Update* u) {
            if (!u->dead) return false;
            deadOnes.push_back(u);
            return true;
        };
        if (deadUpdates > 0) {
            updates.erase(std::remove_if(updates.begin(), updates.end(), deadUpdate), updates.end());
            pendingUpdates.erase(std::remove_if(pendingUpdates.begin(), pendingUpdates.end(), deadUpdate),
                                 pendingUpdates.end());
        }
        for (Update* u : pendingUpdates) insertUpdate(u);
        pendingUpdates.clear();
        deadTimers = deadUpdates = 0;
        for (Update* u : deadOnes) {
            if (u->fn) graveyard.push_back(std::move(u->fn));
            delete u;
        }
        for (std::size_t i = 0; i < graveyard.size(); ++i) graveyard[i] = nullptr;
        graveyard.clear();
        compacting = false;
    }
};

Scheduler::Scheduler() : impl_(new Impl) {}
Scheduler::~Scheduler() = default;

void Scheduler::schedule(const SchedulerTarget* target, const std::string& key, Callback fn, float interval,
                         unsigned repeat, float delay, bool paused, RefObject* owner) {
    Impl& m = *impl_;
    if (Impl::Timer* old = m.findTimer(target, key)) m.killTimer(old);
    Impl::Timer* t = m.allocTimer();
    t->target = target;
    t->owner = owner;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    double d = std::max(0.0f, delay);
    t->remaining = d > 0 ? d : t->interval;
    t->firstGap = t->remaining;
    t->slack = Slack(t->interval, d);
    t->fired = 0;
    t->dead = false;
    t->targetIdx = m.targetFor(target, paused);
    m.link(t);
    m.timers.push_back(t);
}

void Scheduler::unschedule(const SchedulerTarget* target, const std::string& key) {
    if (Impl::Timer* t = impl_->findTimer(target, key)) impl_->killTimer(t);
}

bool Scheduler::isScheduled(const SchedulerTarget* target, const std::string& key) const {
    return impl_->findTimer(target, key) != nullptr;
}

void Scheduler::unscheduleAllForTarget(const SchedulerTarget* target) {
    Impl& m = *impl_;
    std::uint32_t idx = m.findTarget(target);
    if (idx == kNoTarget) return;
    ++m.bulk;
    // The target's list is taken whole and marked dead in one pass; the
    // callbacks go in a second one (what they hold may reach back in here,
    // and the slots stay ours: no compaction runs inside a bulk unschedule).
    Impl::Timer* first = m.targets[idx].first;
    m.targets[idx].first = nullptr;
    m.targets[idx].count = 0;
    m.targets[idx].byKey.reset();
    for (Impl::Timer* t = first; t; t = t->next) {
        t->dead = true;
        ++m.deadTimers;
    }
    Impl::Update* u = m.targets[idx].update;
    for (Impl::Timer* t = first; t;) {
        Impl::Timer* next = t->next;
        t->prev = t->next = nullptr;
        if (!m.updating) t->fn = nullptr;
        t = next;
    }
    if (u) m.killUpdate(u);
    m.eraseIfEmpty(target);
    --m.bulk;
    m.compactIfSparse();
}

void Scheduler::unscheduleAll() {
    Impl& m = *impl_;
    ++m.bulk;
    // Timers scheduled while this runs (by a callback that goes) survive.
    const std::size_t count = m.timers.size();
    for (std::size_t i = 0; i < count; ++i) m.killTimer(m.timers[i]);
    std::vector<Impl::Update*> updates = m.updates;
    updates.insert(updates.end(), m.pendingUpdates.begin(), m.pendingUpdates.end());
    for (Impl::Update* u : updates)
        if (u->priority != kSystemPriority) m.killUpdate(u);
    --m.bulk;
    m.compactIfSparse();
}

void Scheduler::scheduleUpdate(const SchedulerTarget* target, Callback fn, int priority, bool paused) {
    Impl& m = *impl_;
    if (Impl::Update* old = m.targets[m.targetFor(target, paused)].update) m.killUpdate(old);
    auto* u = new Impl::Update;
    u->target = target;
    u->fn = std::move(fn);
    u->priority = priority;
    u->seq = ++m.seq;
    m.targets[m.targetFor(target, paused)].update = u;
    if (m.updating)
        m.pendingUpdates.push_back(u);
    else
        m.insertUpdate(u);
}

void Scheduler::unscheduleUpdate(const SchedulerTarget* target) {
    Impl& m = *impl_;
    std::uint32_t idx = m.findTarget(target);
    if (idx != kNoTarget && m.targets[idx].update) m.killUpdate(m.targets[idx].update);
}

void Scheduler::pauseTarget(const SchedulerTarget* target) {
    std::uint32_t idx = impl_->findTarget(target);
    if (idx != kNoTarget) impl_->targets[idx].paused = true;
}

void Scheduler::resumeTarget(const SchedulerTarget* target) {
    std::uint32_t idx = impl_->findTarget(target);
    if (idx != kNoTarget) impl_->targets[idx].paused = false;
}

bool Scheduler::isTargetPaused(const SchedulerTarget* target) const {
    return impl_->isPaused(target);
}

Scheduler::Bulk::Bulk(Scheduler& s) : s_(s) {
    ++s_.impl_->bulk;
}

Scheduler::Bulk::~Bulk() {
    --s_.impl_->bulk;
    s_.impl_->compactIfSparse();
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

    // Timers in schedule order; each fires as often as it is due. A slot is
    // never reused during an update, so a timer that went stays readable.
    auto paused = [&m](const Impl::Timer* t) { return m.targets[t->targetIdx].paused; };
    for (std::size_t i = 0; i < count; ++i) {
        Impl::Timer* t = m.timers[i];
        if (t->dead || paused(t)) continue;
        t->remaining -= dt;
        while (!t->dead && t->remaining <= t->slack && !paused(t)) {
            double gap = t->fired == 0 ? t->firstGap : t->interval;
            if (gap <= 0) gap = dt;
            ++t->fired;
            bool last = t->repeat != kRepeatForever && t->fired > t->repeat;
            if (RefObject* owner = t->owner) {
                owner->retain();
                t->fn(static_cast<float>(gap));
                owner->release();
            } else {
                t->fn(static_cast<float>(gap));
            }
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
