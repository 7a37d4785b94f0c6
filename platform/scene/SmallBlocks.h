#pragma once
// Memory for the scene's many small objects (nodes, actions): blocks in
// multiples of 16 bytes, each size with its free list, carved from large
// chunks and kept for reuse (never given back), one set per thread. A scene
// switch frees thousands at once; objects made together lie together.
// Address-sanitizer builds take every block from the global allocator, so
// that a use after free still shows.

#include <cstddef>

namespace engine {
namespace SmallBlocks {

void* take(std::size_t size);
// P from take(SIZE), the same size.
void give(void* p, std::size_t size);

}  // namespace SmallBlocks
}  // namespace engine
