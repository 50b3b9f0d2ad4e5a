#include "engine/core/ComponentPool.h"

#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace engine::ComponentPool {

namespace {

#if defined(NURA_ADDRESS_SANITIZER)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Components are made and destroyed on the main thread; the lock, never contended so, keeps
// the pool whole should a component ever be let go elsewhere.
struct Pool {
    std::mutex lock;
    std::array<FreeBlock*, kLargest / kGrain + 1> free{};
    std::array<std::byte*, kLargest / kGrain + 1> cursor{};
    std::array<std::size_t, kLargest / kGrain + 1> left{};
    std::vector<std::unique_ptr<std::byte[]>> chunks;
};

// Never destroyed: components of static objects may outlive any order of teardown.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

}  // namespace

void* allocate(std::size_t size) {
    if (!kPooled || size > kLargest) return ::operator new(size);
    std::size_t c = classOf(size), bytes = c * kGrain;
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    if (FreeBlock* block = p.free[c]) {
        p.free[c] = block->next;
        return block;
    }
    if (p.left[c] < bytes) {
        p.chunks.push_back(std::make_unique<std::byte[]>(kChunkBytes));
        p.cursor[c] = p.chunks.back().get();
        p.left[c] = kChunkBytes;
    }
    void* block = p.cursor[c];
    p.cursor[c] += bytes;
    p.left[c] -= bytes;
    return block;
}

void release(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size > kLargest) return ::operator delete(block);
    std::size_t c = classOf(size);
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    p.free[c] = new (block) FreeBlock{p.free[c]};
}

}  // namespace engine::ComponentPool
