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
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // Objects are released in turn, the ones ahead asked for early.
        if (i + 32 < batch.size()) __builtin_prefetch(batch[i + 32]);
        batch[i]->release();
    }
}

}  // namespace engine
