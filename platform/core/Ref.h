#pragma once
// Intrusive reference counting and the per-frame autorelease pool.
//
// Objects start with a count of 1 owned by their creator. The engine's create()
// functions return autoreleased objects: the pool drops that first reference at
// the end of the frame unless someone (a parent node, a record) retained it.

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class RefObject {
  public:
    RefObject() = default;
    RefObject(const RefObject&) = delete;
    RefObject& operator=(const RefObject&) = delete;
    virtual ~RefObject() = default;

    void retain() { ++refCount_; }
    // Drops one reference; deletes the object when none is left.
    void release() {
        if (--refCount_ <= 0) destroy();
    }
    // Hands one reference to the current autorelease pool; returns this.
    RefObject* autorelease();
    int getReferenceCount() const { return refCount_; }

  private:
    void destroy();
    int refCount_ = 1;
};

// The pool drained once per frame by the director (and by tests at will).
class AutoreleasePool {
  public:
    static AutoreleasePool& instance();
    void add(RefObject* obj) { objects_.push_back(obj); }
    // Releases every object added since the last drain (objects autoreleased
    // while draining are kept for the next drain).
    void drain();
    std::size_t size() const { return objects_.size(); }

  private:
    std::vector<RefObject*> objects_;
};

// Typed autorelease: `return autoreleased(new Sprite(...));`
template <class T>
T* autoreleased(T* obj) {
    if (obj) obj->autorelease();
    return obj;
}

// Strong pointer that retains what it holds.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { reset(); }
    RefPtr& operator=(const RefPtr& o) {
        RefPtr tmp(o);
        swap(tmp);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr tmp(std::move(o));
        swap(tmp);
        return *this;
    }
    RefPtr& operator=(T* p) {
        RefPtr tmp(p);
        swap(tmp);
        return *this;
    }
    void reset() {
        if (p_) {
            T* p = p_;
            p_ = nullptr;
            p->release();
        }
    }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* p) const { return p_ == p; }
    bool operator!=(const T* p) const { return p_ != p; }

  private:
    T* p_ = nullptr;
};

}  // namespace engine
