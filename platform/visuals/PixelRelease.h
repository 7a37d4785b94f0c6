#pragma once
// Pixel buffers freed off the caller's thread. A large buffer lives in pages
// of its own, and freeing it unmaps them: a scene that drops a few hundred
// images at once would spend milliseconds of its frame in the kernel. Those
// go to one worker thread; small buffers are freed at once.

#include <cstddef>
#include <cstdint>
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

// The smallest buffer sent to the worker (the size from which glibc maps a
// buffer on its own, as the texture cache sets it).
constexpr std::size_t kReleaseOffThreadFrom = 128 * 1024;

}  // namespace engine
