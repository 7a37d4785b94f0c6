#include "platform/scene/Action.h"

#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/scene/ActionSupport.h"

namespace engine {
using namespace action_detail;

// --- base classes ---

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
    struct Entry {
        Node* target;
        std::vector<Slot> actions;
        bool paused;
    };
    std::vector<Entry*> entries;  // order of first action
    std::unordered_map<const Node*, Entry*> index;
    bool updating = false;
    std::uint64_t serial = 0;

    Entry* find(const Node* n) const {
        auto it = index.find(n);
        return it == index.end() ? nullptr : it->second;
    }

    void removeSlot(Entry* e, std::size_t i) {
        Action* a = e->actions[i].action;
        if (!a) return;
        e->actions[i].action = nullptr;
        a->stop();
        a->release();
    }

    // Drops empty slots and entries; releases targets last.
    void collect() {
        std::vector<Node*> released;
        std::vector<Entry*> kept;
        kept.reserve(entries.size());
        for (Entry* e : entries) {
            auto& v = e->actions;
            v.erase(std::remove_if(v.begin(), v.end(), [](const Slot& s) { return s.action == nullptr; }),
                    v.end());
            if (v.empty()) {
                index.erase(e->target);
                released.push_back(e->target);
                delete e;
            } else {
                kept.push_back(e);
            }
        }
        entries.swap(kept);
        for (Node* n : released) n->release();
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
    Impl::Entry* e = m.find(target);
    if (!e) {
        target->retain();
        e = new Impl::Entry{target, {}, paused};
        m.entries.push_back(e);
        m.index[target] = e;
    }
    for (const auto& s : e->actions) {
        if (s.action == action) {
            Log("runAction: the action is already running on this node");
            return;
        }
    }
    action->retain();
    e->actions.push_back({action, m.updating ? m.serial : 0});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Impl& m = *impl_;
    auto removeFrom = [&](Impl::Entry* e) {
        for (std::size_t i = 0; i < e->actions.size(); ++i) {
            if (e->actions[i].action == action) {
                m.removeSlot(e, i);
                return true;
            }
        }
        return false;
    };
    if (Impl::Entry* e = action->getTarget() ? m.find(action->getTarget()) : nullptr)
        if (removeFrom(e)) return;
    for (Impl::Entry* e : m.entries)
        if (removeFrom(e)) return;
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl::Entry* e = impl_->find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        Action* a = e->actions[i].action;
        if (a && a->getTag() == tag) {
            impl_->removeSlot(e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl::Entry* e = impl_->find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) impl_->removeSlot(e, i);
}

void ActionManager::removeAllActions() {
    Impl& m = *impl_;
    for (std::size_t k = 0; k < m.entries.size(); ++k) {
        Impl::Entry* e = m.entries[k];
        for (std::size_t i = 0; i < e->actions.size(); ++i) m.removeSlot(e, i);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Impl::Entry* e = impl_->find(target);
    if (!e) return nullptr;
    for (const auto& s : e->actions)
        if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

unsigned ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Impl::Entry* e = impl_->find(target);
    if (!e) return 0;
    unsigned n = 0;
    for (const auto& s : e->actions)
        if (s.action) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Impl::Entry* e = impl_->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Impl::Entry* e = impl_->find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Impl::Entry* e = impl_->find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    Impl& m = *impl_;
    if (m.updating) return;
    m.updating = true;
    const std::uint64_t serial = ++m.serial;
    const std::size_t count = m.entries.size();
    for (std::size_t k = 0; k < count; ++k) {
        Impl::Entry* e = m.entries[k];
        if (e->paused) continue;
        RefPtr<Node> keepTarget(e->target);
        for (std::size_t i = 0; i < e->actions.size() && !e->paused; ++i) {
            Action* a = e->actions[i].action;
            if (!a || e->actions[i].addedIn == serial) continue;
            RefPtr<Action> keep(a);
            a->step(dt);
            if (e->actions[i].action == a && a->isDone()) m.removeSlot(e, i);
        }
    }
    m.updating = false;
    m.collect();
}

void ActionManager::dropIdleTargets() {
    if (!impl_->updating) impl_->collect();
}

}  // namespace engine
