#pragma once

#include <cstddef>

namespace engine {

// Where components live: blocks of a few sizes carved from large chunks, so that the
// components made one after another (a scene's, a bundle's) sit side by side in memory and a
// frame's pass over them reads few cache lines. A freed block is kept for the next of its
// size. Larger components, and every one in a build with the address sanitiser (which must
// see each block on its own), come from the general heap.
namespace ComponentPool {

void* allocate(std::size_t size);
void release(void* block, std::size_t size) noexcept;

}  // namespace ComponentPool

}  // namespace engine
