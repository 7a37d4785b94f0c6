#pragma once
// Pixel buffers freed off the caller's thread. A large buffer lives in pages
// of its own, and freeing it unmaps them: a scene that drops a few hundred
// images at once would spend milliseconds of its frame in the kernel. Those
// go to one worker thread; small buffers are freed at once.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// Takes the buffer (left empty) and frees it: now when it is small, on the
// worker otherwise.
void ReleasePixels(std::vector<std::uint8_t>& pixels);

// Blocks until every buffer handed over so far is freed.
void WaitForReleasedPixels();

// What the worker freed since the program started.
struct ReleasedPixels {
    std::size_t buffers = 0, bytes = 0;
};
ReleasedPixels ReleasedOffThread();

// A texture's pixels: a heap buffer, or pages of a file mapped read-only
// (never written; unmapped when freed). Move only.
class PixelBuffer {
  public:
    PixelBuffer() = default;
    explicit PixelBuffer(std::vector<std::uint8_t> heap) : heap_(std::move(heap)) {}
    // Takes a read-only mapping of mapLength bytes at base whose pixels are
    // the size bytes from offset.
    static PixelBuffer Mapped(const void* base, std::size_t mapLength, std::size_t offset, std::size_t size);
    PixelBuffer(PixelBuffer&& o) noexcept { *this = std::move(o); }
    PixelBuffer& operator=(PixelBuffer&& o) noexcept;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    ~PixelBuffer() { reset(); }

    const std::uint8_t* data() const { return map_ ? map_ + offset_ : heap_.data(); }
    std::size_t size() const { return map_ ? size_ : heap_.size(); }
    std::uint8_t operator[](std::size_t i) const { return data()[i]; }
    bool mapped() const { return map_ != nullptr; }
    std::vector<std::uint8_t> copy() const { return std::vector<std::uint8_t>(data(), data() + size()); }
    // Frees the pixels (a heap buffer through ReleasePixels, a mapping
    // unmapped) and leaves it empty.
    void reset();

  private:
    std::vector<std::uint8_t> heap_;
    const std::uint8_t* map_ = nullptr;
    std::size_t mapLength_ = 0, offset_ = 0, size_ = 0;
};

// The smallest buffer sent to the worker (the size from which glibc maps a
// buffer on its own, as the texture cache sets it).
constexpr std::size_t kReleaseOffThreadFrom = 128 * 1024;

}  // namespace engine
