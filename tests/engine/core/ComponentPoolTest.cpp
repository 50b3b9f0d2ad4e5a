// Components side by side: the pool's blocks, their alignment and their reuse, and
// components of every size made and destroyed through it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/ComponentPool.h"
#include "tests/support/EngineRig.h"

namespace {

// The payload comes on top of the base class, so an object is larger than Bytes. Each value of
// Bytes is a component type of its own.
template <std::size_t Bytes>
class Sized : public engine::Component {
public:
    std::array<std::uint8_t, Bytes> payload{};
};

TEST(ComponentPool, BlocksAreAlignedAndAFreedBlockIsTakenAgainBySomethingOfItsSize) {
    std::vector<void*> blocks;
    // 15, 16 and 17 lie around the alignment step, 512 and 513 around the largest size for which
    // reuse is checked.
    for (std::size_t size : {1u, 15u, 16u, 17u, 200u, 512u, 513u, 4000u}) {
        void* block = engine::ComponentPool::allocate(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
        // The whole block is the caller's.
        std::fill_n(static_cast<std::uint8_t*>(block), size, 0xab);
        engine::ComponentPool::release(block, size);
        void* again = engine::ComponentPool::allocate(size);
#if !defined(NURA_ADDRESS_SANITIZER)
        // Larger blocks may come back at another address, so nothing is expected of them.
        if (size <= 512) {
            EXPECT_EQ(again, block) << size;
        }
#endif
        blocks.push_back(again);
    }
    std::size_t i = 0;
    // The sizes must be listed in the same order as above, since each block is released with the
    // size it was allocated for.
    for (std::size_t size : {1u, 15u, 16u, 17u, 200u, 512u, 513u, 4000u}) engine::ComponentPool::release(blocks[i++], size);
    engine::ComponentPool::release(nullptr, 16);
}

TEST(ComponentPool, ComponentsOfEverySizeAreMadeAndDestroyedThroughIt) {
    testing_support::EngineRig rig;
    auto& object = rig.engine().createObject("Holder");
    auto& small = object.addComponent<Sized<8>>();
    auto& middle = object.addComponent<Sized<300>>();
    auto& large = object.addComponent<Sized<2000>>();
    small.payload.fill(1);
    middle.payload.fill(2);
    large.payload.fill(3);
    rig.frames(1);
    // The last byte of each payload shows that no other component wrote over its end.
    EXPECT_EQ(small.payload[7], 1);
    EXPECT_EQ(middle.payload[299], 2);
    EXPECT_EQ(large.payload[1999], 3);
    rig.engine().destroy(object);
    rig.frames(1);
    // Made one after another, components of a size sit side by side.
    auto& next = rig.engine().createObject("Row");
    std::vector<Sized<40>*> row;
    for (int k = 0; k < 64; ++k) row.push_back(&next.addComponent<Sized<40>>());
    int neighbours = 0;
    for (std::size_t k = 1; k < row.size(); ++k)
        neighbours += reinterpret_cast<std::uintptr_t>(row[k]) - reinterpret_cast<std::uintptr_t>(row[k - 1]) <= 128;
#if !defined(NURA_ADDRESS_SANITIZER)
    // 64 components make 63 pairs, of which at least 57 must lie within 128 bytes. A pair whose
    // second address is lower wraps to a huge unsigned number and does not count.
    EXPECT_GT(neighbours, 56);
#endif
}

}  // namespace
