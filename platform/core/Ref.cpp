#include "platform/core/Ref.h"

namespace engine {

void RefObject::destroy() {
    delete this;
}

RefObject* RefObject::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    std::vector<RefObject*> batch;
    batch.swap(objects_);
    for (RefObject* obj : batch) obj->release();
}

}  // namespace engine
