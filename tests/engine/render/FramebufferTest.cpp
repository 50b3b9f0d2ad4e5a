/*
 * Draws two colours into a 4 x 3 offscreen target and checks the row order, the bytes and the
 * storage of what is read back. The context is declared before the target and the batch, so it is
 * destroyed after both of them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/EglContext.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/SpriteBatch.h"

using engine::Color;

// A target of an odd number of rows, its bottom row blue over red: read top row first,
// into a vector whose storage is kept when it is read again.
TEST(Framebuffer, APictureReadIntoAVectorIsTopRowFirstAndKeepsTheVectorsStorage) {
    std::string error;
    auto context = engine::EglContext::create(error);
    ASSERT_TRUE(context) << error;
    constexpr int kWidth = 4, kHeight = 3;
    engine::Framebuffer target(kWidth, kHeight);
    ASSERT_TRUE(target.complete());
    auto batch = engine::SpriteBatch::create(error);
    ASSERT_TRUE(batch) << error;
    target.clear({1, 0, 0, 1});
    batch->begin(kWidth, kHeight);
    // The batch counts y from the bottom, so this fill covers the row that comes last in the
    // vector.
    batch->fill({0, 0, kWidth, 1}, {0, 0, 1, 1});
    batch->end();

    std::vector<std::uint8_t> pixels;
    target.readPixels(pixels);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    auto pixel = [&](int column, int rowFromTop) {
        // Four bytes to a pixel: pixel(2, 2) starts at (2 * 4 + 2) * 4 = 40.
        std::size_t at = (static_cast<std::size_t>(rowFromTop) * kWidth + static_cast<std::size_t>(column)) * 4;
        return std::vector<int>{pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(3, 1), (std::vector<int>{255, 0, 0, 255})) << "the middle row stays where it is";
    EXPECT_EQ(pixel(2, 2), (std::vector<int>{0, 0, 255, 255})) << "the bottom row last";
    EXPECT_EQ(pixels, target.readPixels());

    // The vector already holds 48 bytes, so a second read has no need to allocate.
    const std::uint8_t* storage = pixels.data();
    target.readPixels(pixels);
    EXPECT_EQ(pixels.data(), storage);
    EXPECT_EQ(pixel(2, 2), (std::vector<int>{0, 0, 255, 255}));
}
