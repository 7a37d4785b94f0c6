/*
 * Frees pixel buffers and file mappings, passing large heap buffers to one detached worker thread.
 * ReleasePixels sorts by capacity; what it hands on joins a queue that the worker empties in
 * batches. Two running counts under one mutex, buffers handed over and buffers freed, let a caller
 * wait for the worker to catch up. PixelBuffer gives its heap pixels to ReleasePixels, but unmaps
 * its file pages on the calling thread.
 */
#include "platform/visuals/PixelRelease.h"

#include <sys/mman.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {
namespace {

class Releaser {
  public:
    void take(std::vector<std::uint8_t>&& pixels) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!started_) {
                started_ = true;
                // Never joined: the buffers left at exit go with the process.
                std::thread([this] { work(); }).detach();
            }
            queue_.push_back(std::move(pixels));
            ++handed_;
        }
        wake_.notify_one();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        // An empty queue would not prove this: work() takes a batch out before freeing it. With
        // nothing ever handed over, 0 equals 0 and the wait ends at once.
        done_.wait(lock, [this] { return freed_.buffers == handed_; });
    }
    ReleasedPixels freed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return freed_;
    }

  private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty(); });
            std::deque<std::vector<std::uint8_t>> batch;
            // Swapped out so that the freeing runs without the lock and take() is not held up by
            // it.
            batch.swap(queue_);
            lock.unlock();
            std::size_t bytes = 0;
            // Summed before the clear, and by capacity, since that is what was allocated.
            for (auto& b : batch) bytes += b.capacity();
            const std::size_t n = batch.size();
            batch.clear();
            lock.lock();
            freed_.buffers += n;
            freed_.bytes += bytes;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::vector<std::uint8_t>> queue_;
    std::size_t handed_ = 0;
    ReleasedPixels freed_;
    bool started_ = false;
};

// Made once and never destroyed: textures are still released while the
// program's other statics go at exit.
Releaser& TheReleaser() {
    static Releaser* r = new Releaser();
    return *r;
}

}  // namespace

void ReleasePixels(std::vector<std::uint8_t>& pixels) {
    // A capacity of 131071 bytes is freed here, 131072 goes to the worker. Swapping with a
    // temporary gives the memory back, where clear() would keep it.
    if (pixels.capacity() < kReleaseOffThreadFrom) {
        std::vector<std::uint8_t>().swap(pixels);
        return;
    }
    TheReleaser().take(std::move(pixels));
    pixels = std::vector<std::uint8_t>();
}

PixelBuffer PixelBuffer::Mapped(const void* base, std::size_t mapLength, std::size_t offset,
                                std::size_t size) {
    PixelBuffer b;
    b.map_ = static_cast<const std::uint8_t*>(base);
    b.mapLength_ = mapLength;
    b.offset_ = offset;
    b.size_ = size;
    return b;
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& o) noexcept {
    if (this == &o) return *this;
    reset();
    heap_ = std::move(o.heap_);
    o.heap_ = std::vector<std::uint8_t>();
    map_ = o.map_;
    mapLength_ = o.mapLength_;
    offset_ = o.offset_;
    size_ = o.size_;
    o.map_ = nullptr;
    o.mapLength_ = o.offset_ = o.size_ = 0;
    return *this;
}

void PixelBuffer::reset() {
    // The unmapping needs the base and the full mapped length, not the pixels' offset and size.
    if (map_) {
        ::munmap(const_cast<std::uint8_t*>(map_), mapLength_);
        map_ = nullptr;
        mapLength_ = offset_ = size_ = 0;
    }
    ReleasePixels(heap_);
}

void WaitForReleasedPixels() {
    TheReleaser().wait();
}

ReleasedPixels ReleasedOffThread() {
    return TheReleaser().freed();
}

}  // namespace engine
