#include "platform/scene/Action.h"

#include "platform/core/Log.h"
#include "platform/scene/ActionSupport.h"
#include "platform/scene/SmallBlocks.h"

namespace engine {
using namespace action_detail;

// --- base classes ---

void* Action::operator new(std::size_t size) {
    return SmallBlocks::take(size);
}

void Action::operator delete(void* p, std::size_t size) {
    SmallBlocks::give(p, size);
}

void Action::startWithTarget(Node* target) {
    target_ = target;
}
void Action::stop() {
    target_ = nullptr;
}
bool Action::isDone() const {
    return true;
}
void Action::step(float) {}
void Action::update(float) {}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    if (!target_) return;
    done_ = true;
    update(1);
}

ActionInterval::ActionInterval(float duration) {
    duration_ = std::max(0.0f, duration);
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

bool ActionInterval::isDone() const {
    return elapsed_ >= duration_ - Slack(duration_) && !hasPartsLeft();
}

void ActionInterval::step(float dt) {
    if (!target_) return;
    elapsed_ += std::max(0.0f, dt);
    const bool timeUp = elapsed_ >= duration_ - Slack(duration_);
    update(timeUp ? 1.0f : static_cast<float>(elapsed_ / duration_));
}

// --- ActionManager ---

struct ActionManager::Impl {
    struct Slot {
        Action* action;
        std::uint64_t addedIn;  // update serial it was added in (0: outside)
    };
    // A target's actions in order of start; emptied slots stay (null) until
    // collect(). The first lies in the entry itself: most targets run one.
    struct Entry {
        Node* target;
        bool paused;
        std::size_t count = 0;
        Slot first{nullptr, 0};
        std::vector<Slot> more;
        Slot& at(std::size_t i) { return i == 0 ? first : more[i - 1]; }
        const Slot& at(std::size_t i) const { return i == 0 ? first : more[i - 1]; }
        void push(Slot s) {
            if (count++ == 0)
                first = s;
            else
                more.push_back(s);
        }
        // Drops the emptied slots, keeping the order of the others.
        void compact() {
            std::size_t kept = 0;
            for (std::size_t i = 0; i < count; ++i)
                if (at(i).action) at(kept++) = at(i);
            count = kept;
            more.resize(kept > 0 ? kept - 1 : 0);
        }
    };
    // Entries side by side in order of first action; each target holds the
    // number of its own, so that a node without actions costs no lookup.
    // Entries are only taken out by collect(), never while one is iterated.
    std::vector<Entry> entries;
    std::vector<Node*> released;  // scratch of collect()
    bool updating = false;
    bool emptied = false;  // a slot was emptied since the last collect
    std::uint64_t serial = 0;

    static constexpr std::uint32_t kNone = 0xffffffffu;

    std::size_t find(const Node* n) const {
        std::uint32_t k = n->actionEntry_;
        return k < entries.size() && entries[k].target == n ? k : entries.size();
    }
    Entry* entryOf(const Node* n) {
        std::size_t k = find(n);
        return k < entries.size() ? &entries[k] : nullptr;
    }

    void removeSlot(std::size_t k, std::size_t i) {
        Action* a = entries[k].at(i).action;
        if (!a) return;
        entries[k].at(i).action = nullptr;
        emptied = true;
        a->stop();
        a->release();
    }

    // Drops empty slots and entries, in place; releases targets last. Runs
    // only after a slot was emptied.
    void collect() {
        if (!emptied) return;
        emptied = false;
        std::size_t kept = 0;
        const std::size_t firstReleased = released.size();
        for (std::size_t k = 0; k < entries.size(); ++k) {
            Entry& e = entries[k];
            e.compact();
            if (e.count == 0) {
                e.target->actionEntry_ = kNone;
                released.push_back(e.target);
                continue;
            }
            if (kept != k) {
                entries[kept] = std::move(e);
                entries[kept].target->actionEntry_ = static_cast<std::uint32_t>(kept);
            }
            ++kept;
        }
        entries.resize(kept);
        // A release may delete a node whose actions stop here in turn (and
        // collect again, above this one's entries).
        for (std::size_t i = firstReleased; i < released.size(); ++i) released[i]->release();
        released.resize(firstReleased);
    }
};

ActionManager::ActionManager() : impl_(new Impl) {}

ActionManager::~ActionManager() {
    removeAllActions();
    impl_->collect();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Impl& m = *impl_;
    std::size_t k = m.find(target);
    if (k == m.entries.size()) {
        target->retain();
        target->actionEntry_ = static_cast<std::uint32_t>(k);
        m.entries.emplace_back();
        m.entries.back().target = target;
        m.entries.back().paused = paused;
    }
    Impl::Entry& e = m.entries[k];
    for (std::size_t i = 0; i < e.count; ++i) {
        if (e.at(i).action == action) {
            Log("runAction: the action is already running on this node");
            return;
        }
    }
    action->retain();
    e.push({action, m.updating ? m.serial : 0});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Impl& m = *impl_;
    auto removeFrom = [&](std::size_t k) {
        for (std::size_t i = 0; i < m.entries[k].count; ++i) {
            if (m.entries[k].at(i).action == action) {
                m.removeSlot(k, i);
                return true;
            }
        }
        return false;
    };
    if (action->getTarget()) {
        std::size_t k = m.find(action->getTarget());
        if (k < m.entries.size() && removeFrom(k)) return;
    }
    for (std::size_t k = 0; k < m.entries.size(); ++k)
        if (removeFrom(k)) return;
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl& m = *impl_;
    std::size_t k = m.find(target);
    if (k == m.entries.size()) return;
    for (std::size_t i = 0; i < m.entries[k].count; ++i) {
        Action* a = m.entries[k].at(i).action;
        if (a && a->getTag() == tag) {
            m.removeSlot(k, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl& m = *impl_;
    std::size_t k = m.find(target);
    if (k == m.entries.size()) return;
    for (std::size_t i = 0; i < m.entries[k].count; ++i) m.removeSlot(k, i);
}

void ActionManager::removeAllActions() {
    Impl& m = *impl_;
    for (std::size_t k = 0; k < m.entries.size(); ++k)
        for (std::size_t i = 0; i < m.entries[k].count; ++i) m.removeSlot(k, i);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Impl::Entry* e = impl_->entryOf(target);
    if (!e) return nullptr;
    for (std::size_t i = 0; i < e->count; ++i) {
        Action* a = e->at(i).action;
        if (a && a->getTag() == tag) return a;
    }
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    const Impl::Entry* e = impl_->entryOf(target);
    if (!e) return 0;
    unsigned n = 0;
    for (std::size_t i = 0; i < e->count; ++i)
        if (e->at(i).action) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Impl::Entry* e = impl_->entryOf(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Impl::Entry* e = impl_->entryOf(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Impl::Entry* e = impl_->entryOf(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    constexpr std::size_t kAhead = 4;
    Impl& m = *impl_;
    if (m.updating) return;
    m.updating = true;
    const std::uint64_t serial = ++m.serial;
    const std::size_t count = m.entries.size();
    // Entries may be added (and the list moved) by any step: each is found
    // again by its number after a step.
    for (std::size_t k = 0; k < count; ++k) {
        // The action a few entries on, asked for early: the actions lie all
        // over the heap.
        if (k + kAhead < count) __builtin_prefetch(m.entries[k + kAhead].first.action);
        // The entry's own reference keeps the target: entries only go in
        // collect(), after the update.
        if (m.entries[k].paused) continue;
        for (std::size_t i = 0; i < m.entries[k].count && !m.entries[k].paused; ++i) {
            Impl::Slot slot = m.entries[k].at(i);
            Action* a = slot.action;
            if (!a || slot.addedIn == serial) continue;
            RefPtr<Action> keep(a);
            a->step(dt);
            if (m.entries[k].at(i).action == a && a->isDone()) m.removeSlot(k, i);
        }
    }
    m.updating = false;
    m.collect();
}

void ActionManager::dropIdleTargets() {
    if (!impl_->updating) impl_->collect();
}

}  // namespace engine
