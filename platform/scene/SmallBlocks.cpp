/*
 * Serves small blocks from per-thread free lists, and sizes of 0 or above 1024 from the global
 * operator new. take() first reuses a block of the same size class and otherwise cuts one from the
 * current chunk. give() pushes the block onto the list that take() reads.
 */
#include "platform/scene/SmallBlocks.h"

#include <new>

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
#define EF_SMALL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EF_SMALL_BLOCKS 0
#endif
#endif
#ifndef EF_SMALL_BLOCKS
#define EF_SMALL_BLOCKS 1
#endif

#if EF_SMALL_BLOCKS
constexpr std::size_t kGrain = 16, kLargestPooled = 1024, kChunk = 64 * 1024;
struct FreeBlock {
    FreeBlock* next;
};
struct Pool {
    FreeBlock* free[kLargestPooled / kGrain] = {};
    char* cursor = nullptr;
    std::size_t left = 0;
};
thread_local Pool t_pool;
#endif

}  // namespace

void* SmallBlocks::take(std::size_t size) {
#if EF_SMALL_BLOCKS
    if (size > 0 && size <= kLargestPooled) {
        // Rounds up to whole grains: 20 bytes give (20 + 15) / 16 = 2, a 32-byte block kept in
        // free[1].
        const std::size_t cls = (size + kGrain - 1) / kGrain;
        Pool& pool = t_pool;
        if (FreeBlock* b = pool.free[cls - 1]) {
            pool.free[cls - 1] = b->next;
            return b;
        }
        const std::size_t bytes = cls * kGrain;
        if (pool.left < bytes) {
            pool.cursor = static_cast<char*>(::operator new(kChunk));
            pool.left = kChunk;
        }
        void* p = pool.cursor;
        pool.cursor += bytes;
        pool.left -= bytes;
        return p;
    }
#endif
    return ::operator new(size);
}

void SmallBlocks::give(void* p, std::size_t size) {
    if (!p) return;
#if EF_SMALL_BLOCKS
    if (size > 0 && size <= kLargestPooled) {
        auto* b = static_cast<FreeBlock*>(p);
        Pool& pool = t_pool;
        // The link overwrites the block's first bytes; the size picks the list, so it must match
        // take()'s.
        b->next = pool.free[(size + kGrain - 1) / kGrain - 1];
        pool.free[(size + kGrain - 1) / kGrain - 1] = b;
        return;
    }
#endif
    ::operator delete(p, size);
}

}  // namespace engine
