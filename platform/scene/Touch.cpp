/*
 * Routes each touch to the targeted delegates first, by priority then registration, and to the
 * standard ones only if no swallowing delegate claimed it. A touch enters the map in touchBegan,
 * is found there by id for moves, and leaves it before its end or cancel is dispatched. Handlers
 * may add, remove or reorder delegates: new handles wait in the pending lists and removed ones are
 * only marked. flushIfIdle applies these changes once the outermost dispatch is over.
 */
#include "platform/scene/Touch.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/scene/Director.h"
#include "platform/scene/Layer.h"
#include "platform/scene/Node.h"

namespace engine {
namespace {
enum class Phase { Began, Moved, Ended, Cancelled };

// A delegate that is also a RefObject (layers, menus) is kept alive while it
// is called, so it may remove and release itself inside its own handler.
template <class D>
RefPtr<RefObject> KeepAlive(D* d) {
    // The cast gives null for a delegate that is no RefObject; such a delegate is not retained
    // here.
    return RefPtr<RefObject>(dynamic_cast<RefObject*>(d));
}
}  // namespace

struct TouchDispatcher::Impl {
    struct Targeted {
        TargetedTouchDelegate* d;
        int priority;
        bool swallows;
        std::uint64_t seq;
        bool removed = false;
        // Ids of touches this delegate accepted in onTouchBegan; later phases reach it only for
        // these.
        std::set<int> claimed;
    };
    struct Standard {
        StandardTouchDelegate* d;
        int priority;
        std::uint64_t seq;
        bool removed = false;
    };

    std::vector<Targeted*> targeted;  // priority, then registration
    std::vector<Standard*> standard;
    std::vector<Targeted*> pendingTargeted;
    std::vector<Standard*> pendingStandard;
    // Only handles not marked removed, so a delegate removed inside a handler can register again
    // at once, with a new handle, while the old one still waits in the list.
    std::unordered_map<const TargetedTouchDelegate*, Targeted*> liveTargeted;
    std::unordered_map<const StandardTouchDelegate*, Standard*> liveStandard;
    std::size_t removedCount = 0;  // removed handles still in the lists
    // Holds the reference each Touch was created with; whoever takes an entry out must release it.
    std::map<int, Touch*> touches;
    // Dispatches now running, nested ones included. Above 0 the two main lists must not change,
    // since the loops in dispatch index into them.
    int depth = 0;
    bool resort = false;
    std::uint64_t seq = 0;

    ~Impl() {
        for (Targeted* t : targeted) delete t;
        for (Targeted* t : pendingTargeted) delete t;
        for (Standard* s : standard) delete s;
        for (Standard* s : pendingStandard) delete s;
        for (auto& t : touches) t.second->release();
    }

    template <class H>
    static void Sort(std::vector<H*>& v) {
        // No two handles share a seq, so the order is fully determined although std::sort is not
        // stable: (0, seq 5), (0, seq 2), (-1, seq 9) become seq 9, 2, 5.
        std::sort(v.begin(), v.end(), [](const H* a, const H* b) {
            return a->priority != b->priority ? a->priority < b->priority : a->seq < b->seq;
        });
    }

    template <class H>
    static void Compact(std::vector<H*>& v) {
        v.erase(std::remove_if(v.begin(), v.end(),
                               [](H* h) {
                                   // remove_if applies the predicate once to each element, so
                                   // deleting here happens once per handle, and its pointer is not
                                   // read again.
                                   if (!h->removed) return false;
                                   delete h;
                                   return true;
                               }),
                v.end());
    }

    // New handles go in at their place (at the end for the usual equal or
    // rising priorities); removed ones are swept in bulk, so registering or
    // removing many delegates stays linear.
    template <class H>
    static void Merge(std::vector<H*>& live, std::vector<H*>& pending, bool resort) {
        for (H* h : pending) {
            if (h->removed) {
                delete h;
                continue;
            }
            // After a priority change the list may be out of order, which upper_bound cannot work
            // on; handles are then appended and sorted once at the end.
            if (resort) {
                live.push_back(h);
                continue;
            }
            auto pos = std::upper_bound(live.begin(), live.end(), h, [](const H* a, const H* b) {
                return a->priority != b->priority ? a->priority < b->priority : a->seq < b->seq;
            });
            live.insert(pos, h);
        }
        pending.clear();
        if (resort) Sort(live);
    }

    void flushIfIdle() {
        if (depth > 0) return;
        // Sweeping waits until removed handles clearly outnumber half the lists: with 40 handles
        // the limit is 56, so 28 removed stay and the 29th starts it. A resort sweeps in any case.
        if (removedCount * 2 > targeted.size() + standard.size() + 16 || resort) {
            Compact(targeted);
            Compact(standard);
            removedCount = 0;
        }
        Merge(targeted, pendingTargeted, resort);
        Merge(standard, pendingStandard, resort);
        resort = false;
    }

    Targeted* findTargeted(const TargetedTouchDelegate* d) const {
        auto it = liveTargeted.find(d);
        return it == liveTargeted.end() ? nullptr : it->second;
    }

    Standard* findStandard(const StandardTouchDelegate* d) const {
        auto it = liveStandard.find(d);
        return it == liveStandard.end() ? nullptr : it->second;
    }

    // While a scene switch is pending, the outgoing scene gets no touch but
    // the cancel of one it already holds.
    static bool Outgoing(const void* delegate, Phase phase, const Scene* outgoing, bool isTargeted) {
        if (!outgoing || phase == Phase::Cancelled) return false;
        // A void pointer must be cast back to the very type it came from before dynamic_cast can
        // find the Node; isTargeted says which one that is.
        const Node* n = isTargeted
                            ? dynamic_cast<const Node*>(static_cast<const TargetedTouchDelegate*>(delegate))
                            : dynamic_cast<const Node*>(static_cast<const StandardTouchDelegate*>(delegate));
        return n && n->getScene() == outgoing;
    }

    void dispatch(Phase phase, Touch* touch) {
        // A handler may end this same touch in a nested call, which drops the map's reference;
        // this one keeps it valid until the loops finish.
        RefPtr<Touch> keepTouch(touch);
        ++depth;
        const int id = touch->getID();
        bool swallowed = false;
        Director* dir = Director::getInstance();
        const Scene* outgoing = dir->getNextScene() && dir->getNextScene() != dir->getRunningScene()
                                    ? dir->getRunningScene()
                                    : nullptr;
        // Delegates added by a handler go to the pending list, so they do not see the touch phase
        // being dispatched.
        const std::size_t n = targeted.size();
        for (std::size_t i = 0; i < n && !swallowed; ++i) {
            Targeted* h = targeted[i];
            if (h->removed || Outgoing(h->d, phase, outgoing, true)) continue;
            RefPtr<RefObject> keep = KeepAlive(h->d);
            bool claimed = false;
            if (phase == Phase::Began) {
                claimed = h->d->onTouchBegan(touch);
                // A handler that removed itself has had its claims cleared, so none is added back;
                // its claim still counts for swallowing below.
                if (claimed && !h->removed) h->claimed.insert(id);
            } else if (h->claimed.count(id)) {
                claimed = true;
                // Dropped before the handler runs, so a nested dispatch for the same id no longer
                // finds the claim.
                if (phase != Phase::Moved) h->claimed.erase(id);
                if (phase == Phase::Moved) h->d->onTouchMoved(touch);
                if (phase == Phase::Ended) h->d->onTouchEnded(touch);
                if (phase == Phase::Cancelled) h->d->onTouchCancelled(touch);
            }
            // Holds for every phase: if the first delegate swallows touch 3 at Began, later ones
            // never claim it, and its moves and end stop here as well.
            if (claimed && h->swallows) swallowed = true;
        }
        if (!swallowed) {
            // The standard delegates take a list, but each dispatch carries one touch.
            std::vector<Touch*> set{touch};
            const std::size_t m = standard.size();
            for (std::size_t i = 0; i < m; ++i) {
                Standard* h = standard[i];
                if (h->removed || Outgoing(h->d, phase, outgoing, false)) continue;
                RefPtr<RefObject> keep = KeepAlive(h->d);
                switch (phase) {
                    case Phase::Began:
                        h->d->onTouchesBegan(set);
                        break;
                    case Phase::Moved:
                        h->d->onTouchesMoved(set);
                        break;
                    case Phase::Ended:
                        h->d->onTouchesEnded(set);
                        break;
                    case Phase::Cancelled:
                        h->d->onTouchesCancelled(set);
                        break;
                }
            }
        }
        --depth;
        flushIfIdle();
    }
};

TouchDispatcher::TouchDispatcher() : impl_(new Impl) {}
TouchDispatcher::~TouchDispatcher() = default;

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows) {
    // A second registration is ignored, along with its priority and swallows values.
    if (!d || impl_->findTargeted(d)) return;
    auto* h = new Impl::Targeted{d, priority, swallows, ++impl_->seq, false, {}};
    impl_->pendingTargeted.push_back(h);
    impl_->liveTargeted[d] = h;
    impl_->flushIfIdle();
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* d, int priority) {
    if (!d || impl_->findStandard(d)) return;
    auto* h = new Impl::Standard{d, priority, ++impl_->seq, false};
    impl_->pendingStandard.push_back(h);
    impl_->liveStandard[d] = h;
    impl_->flushIfIdle();
}

void TouchDispatcher::removeDelegate(TargetedTouchDelegate* d) {
    if (Impl::Targeted* h = impl_->findTargeted(d)) {
        // Only marked, as the handle may be in use by a running dispatch, which still reads it
        // after the handler returns. Its delegate pointer is not used from here on.
        h->removed = true;
        h->claimed.clear();
        impl_->liveTargeted.erase(d);
        ++impl_->removedCount;
    }
    impl_->flushIfIdle();
}

void TouchDispatcher::removeDelegate(StandardTouchDelegate* d) {
    if (Impl::Standard* h = impl_->findStandard(d)) {
        h->removed = true;
        impl_->liveStandard.erase(d);
        ++impl_->removedCount;
    }
    impl_->flushIfIdle();
}

void TouchDispatcher::removeAllDelegates() {
    for (auto* h : impl_->targeted) h->removed = true;
    for (auto* h : impl_->pendingTargeted) h->removed = true;
    for (auto* h : impl_->standard) h->removed = true;
    for (auto* h : impl_->pendingStandard) h->removed = true;
    impl_->liveTargeted.clear();
    impl_->liveStandard.clear();
    // Pending handles are not counted: Merge deletes the removed ones before they reach the lists.
    impl_->removedCount += impl_->targeted.size() + impl_->standard.size();
    impl_->flushIfIdle();
    // Outside a dispatch the touches are dropped without a cancel. Inside one they stay, so that
    // later moves and ends are still found by id.
    if (impl_->depth == 0) {
        for (auto& t : impl_->touches) t.second->release();
        impl_->touches.clear();
    }
}

bool TouchDispatcher::hasDelegate(const TargetedTouchDelegate* d) const {
    return impl_->findTargeted(d) != nullptr;
}

std::vector<TouchDispatcher::TargetedEntry> TouchDispatcher::targetedDelegates() const {
    std::vector<Impl::Targeted*> all;
    for (Impl::Targeted* t : impl_->targeted)
        if (!t->removed) all.push_back(t);
    for (Impl::Targeted* t : impl_->pendingTargeted)
        if (!t->removed) all.push_back(t);
    // Sorted here because pending handles and fresh priority changes may not be merged yet.
    Impl::Sort(all);
    std::vector<TargetedEntry> out;
    for (Impl::Targeted* t : all) out.push_back({t->d, t->priority, t->swallows});
    return out;
}

void TouchDispatcher::setPriority(TargetedTouchDelegate* d, int priority) {
    if (Impl::Targeted* h = impl_->findTargeted(d)) {
        // The seq stays, so among equal priorities the first registered still comes first. A
        // running dispatch keeps its old order.
        h->priority = priority;
        impl_->resort = true;
        impl_->flushIfIdle();
    }
}

void TouchDispatcher::touchBegan(int id, const Vec2& p) {
    if (!enabled_) return;
    // An id that begins again while still held cancels the old touch first, which clears its
    // claims and releases it.
    if (impl_->touches.count(id)) touchCancelled(id);
    auto* t = new Touch(id, p);
    impl_->touches[id] = t;
    impl_->dispatch(Phase::Began, t);
}

void TouchDispatcher::touchMoved(int id, const Vec2& p) {
    if (!enabled_) return;
    auto it = impl_->touches.find(id);
    if (it == impl_->touches.end()) return;
    it->second->moveTo(p);
    impl_->dispatch(Phase::Moved, it->second);
}

void TouchDispatcher::touchEnded(int id, const Vec2& p) {
    if (!enabled_) return;
    auto it = impl_->touches.find(id);
    if (it == impl_->touches.end()) return;
    Touch* t = it->second;
    // Taken out before the dispatch, so a handler can begin a new touch with this id without
    // disturbing this one; the map's reference is now ours to release below.
    impl_->touches.erase(it);
    if (t->getLocation() != p) t->moveTo(p);
    impl_->dispatch(Phase::Ended, t);
    t->release();
}

void TouchDispatcher::touchCancelled(int id) {
    if (!enabled_) return;
    auto it = impl_->touches.find(id);
    if (it == impl_->touches.end()) return;
    Touch* t = it->second;
    impl_->touches.erase(it);
    impl_->dispatch(Phase::Cancelled, t);
    t->release();
}

void TouchDispatcher::tap(const Vec2& p, int id) {
    // If this id is already held, touchBegan cancels that touch first.
    touchBegan(id, p);
    touchEnded(id, p);
}

}  // namespace engine
