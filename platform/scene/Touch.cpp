#include "platform/scene/Touch.h"

#include <algorithm>
#include <map>
#include <set>

namespace engine {
namespace {
enum class Phase { Began, Moved, Ended, Cancelled };

// A delegate that is also a RefObject (layers, menus) is kept alive while it
// is called, so it may remove and release itself inside its own handler.
template <class D>
RefPtr<RefObject> KeepAlive(D* d) {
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
    std::map<int, Touch*> touches;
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
        std::sort(v.begin(), v.end(), [](const H* a, const H* b) {
            return a->priority != b->priority ? a->priority < b->priority : a->seq < b->seq;
        });
    }

    template <class H>
    static void Flush(std::vector<H*>& live, std::vector<H*>& pending) {
        auto dead = [](H* h) {
            if (!h->removed) return false;
            delete h;
            return true;
        };
        live.erase(std::remove_if(live.begin(), live.end(), dead), live.end());
        pending.erase(std::remove_if(pending.begin(), pending.end(), dead), pending.end());
        live.insert(live.end(), pending.begin(), pending.end());
        pending.clear();
        Sort(live);
    }

    void flushIfIdle() {
        if (depth > 0) return;
        Flush(targeted, pendingTargeted);
        Flush(standard, pendingStandard);
        resort = false;
    }

    Targeted* findTargeted(const TargetedTouchDelegate* d) const {
        for (Targeted* t : targeted)
            if (t->d == d && !t->removed) return t;
        for (Targeted* t : pendingTargeted)
            if (t->d == d && !t->removed) return t;
        return nullptr;
    }

    Standard* findStandard(const StandardTouchDelegate* d) const {
        for (Standard* s : standard)
            if (s->d == d && !s->removed) return s;
        for (Standard* s : pendingStandard)
            if (s->d == d && !s->removed) return s;
        return nullptr;
    }

    void dispatch(Phase phase, Touch* touch) {
        RefPtr<Touch> keepTouch(touch);
        ++depth;
        const int id = touch->getID();
        bool swallowed = false;
        const std::size_t n = targeted.size();
        for (std::size_t i = 0; i < n && !swallowed; ++i) {
            Targeted* h = targeted[i];
            if (h->removed) continue;
            RefPtr<RefObject> keep = KeepAlive(h->d);
            bool claimed = false;
            if (phase == Phase::Began) {
                claimed = h->d->onTouchBegan(touch);
                if (claimed && !h->removed) h->claimed.insert(id);
            } else if (h->claimed.count(id)) {
                claimed = true;
                if (phase != Phase::Moved) h->claimed.erase(id);
                if (phase == Phase::Moved) h->d->onTouchMoved(touch);
                if (phase == Phase::Ended) h->d->onTouchEnded(touch);
                if (phase == Phase::Cancelled) h->d->onTouchCancelled(touch);
            }
            if (claimed && h->swallows) swallowed = true;
        }
        if (!swallowed) {
            std::vector<Touch*> set{touch};
            const std::size_t m = standard.size();
            for (std::size_t i = 0; i < m; ++i) {
                Standard* h = standard[i];
                if (h->removed) continue;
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
    if (!d || impl_->findTargeted(d)) return;
    auto* h = new Impl::Targeted{d, priority, swallows, ++impl_->seq, false, {}};
    impl_->pendingTargeted.push_back(h);
    impl_->flushIfIdle();
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* d, int priority) {
    if (!d || impl_->findStandard(d)) return;
    auto* h = new Impl::Standard{d, priority, ++impl_->seq, false};
    impl_->pendingStandard.push_back(h);
    impl_->flushIfIdle();
}

void TouchDispatcher::removeDelegate(TargetedTouchDelegate* d) {
    if (Impl::Targeted* h = impl_->findTargeted(d)) {
        h->removed = true;
        h->claimed.clear();
    }
    impl_->flushIfIdle();
}

void TouchDispatcher::removeDelegate(StandardTouchDelegate* d) {
    if (Impl::Standard* h = impl_->findStandard(d)) h->removed = true;
    impl_->flushIfIdle();
}

void TouchDispatcher::removeAllDelegates() {
    for (auto* h : impl_->targeted) h->removed = true;
    for (auto* h : impl_->pendingTargeted) h->removed = true;
    for (auto* h : impl_->standard) h->removed = true;
    for (auto* h : impl_->pendingStandard) h->removed = true;
    impl_->flushIfIdle();
    if (impl_->depth == 0) {
        for (auto& t : impl_->touches) t.second->release();
        impl_->touches.clear();
    }
}

bool TouchDispatcher::hasDelegate(const TargetedTouchDelegate* d) const {
    return impl_->findTargeted(d) != nullptr;
}

void TouchDispatcher::setPriority(TargetedTouchDelegate* d, int priority) {
    if (Impl::Targeted* h = impl_->findTargeted(d)) {
        h->priority = priority;
        impl_->resort = true;
        impl_->flushIfIdle();
    }
}

void TouchDispatcher::touchBegan(int id, const Vec2& p) {
    if (!enabled_) return;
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
    touchBegan(id, p);
    touchEnded(id, p);
}

}  // namespace engine
