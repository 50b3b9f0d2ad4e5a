/*
 * Draws quads into a 64 x 48 offscreen target and checks their pixels along with the batch's
 * counts of quads and draw calls. Most tests hand their drawing to the fixture's frame, which
 * clears the target, opens the batch, runs the drawing, closes the batch and reads the picture
 * back. Pixels and counts are then those of that frame. The tests on batching and clipping rest on
 * the counts, because splitting a run changes the number of draw calls without changing the
 * picture.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/EglContext.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/GpuTexture.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteBatch.h"

using engine::Color;
using engine::Rect;

namespace {

using Pixel = std::array<int, 4>;

// A GL ES 3 context without a display, a 64 x 48 target and a batch: what every test here
// draws with.
class SpriteBatchTest : public ::testing::Test {
protected:
    // The context has to exist before the target and the batch, which make GL objects in it.
    void SetUp() override {
        std::string error;
        context = engine::EglContext::create(error);
        ASSERT_TRUE(context) << error;
        target = std::make_unique<engine::Framebuffer>(kWidth, kHeight);
        ASSERT_TRUE(target->complete());
        batch = engine::SpriteBatch::create(error);
        ASSERT_TRUE(batch) << error;
    }
    // Clears the target to the colour and draws what `draw` asks of the batch.
    template <class Draw>
    void frame(Color clear, Draw draw) {
        target->clear(clear);
        batch->begin(kWidth, kHeight);
        draw(*batch);
        // The batch must be ended before the pixels are read, as quads may still be waiting in it
        // until then.
        batch->end();
        pixels = target->readPixels();
    }
    // The pixel in column x, row y counted from the bottom (the engine's way).
    Pixel at(int x, int y) const {
        // Rows are stored from the top: y = 0 is the stored row 47.
        std::size_t i = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
    // Declared before the target and the batch and so destroyed after them, while they can still
    // free their GL objects.
    std::unique_ptr<engine::EglContext> context;
    std::unique_ptr<engine::Framebuffer> target;
    std::unique_ptr<engine::SpriteBatch> batch;
    std::vector<std::uint8_t> pixels;
};

// A 2 x 2 picture: red, green on top; blue, white below.
std::vector<std::uint8_t> fourColours() {
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
}

}  // namespace

TEST_F(SpriteBatchTest, AFilledRectangleCoversExactlyItsPixels) {
    // From 10 for 20 columns and from 5 for 8 rows: columns 10 to 29 and rows 5 to 12, the far
    // edges left out. The two pixels checked first are opposite corners.
    frame(Color::black(), [](engine::SpriteBatch& b) { b.fill({10, 5, 20, 8}, {1, 0.5f, 0, 1}); });
    EXPECT_EQ(at(10, 5), (Pixel{255, 128, 0, 255}));
    EXPECT_EQ(at(29, 12), (Pixel{255, 128, 0, 255}));
    // One pixel beyond each of the four sides.
    for (auto [x, y] : {std::pair{9, 5}, {30, 12}, {10, 4}, {29, 13}}) EXPECT_EQ(at(x, y), (Pixel{0, 0, 0, 255})) << x << "," << y;
}

TEST_F(SpriteBatchTest, PicturesAreUprightAndTinted) {
    engine::GpuTexture picture(2, 2, fourColours());
    frame(Color::black(), [&](engine::SpriteBatch& b) {
        b.draw(&picture, {0, 0, 32, 32}, {0, 0, 1, 1}, Color::white());
        // The source rectangle counts from the picture's top left, so this is its lower right
        // quarter, the white one.
        b.draw(&picture, {32, 0, 32, 32}, {0.5f, 0.5f, 0.5f, 0.5f}, {1, 1, 1, 0.5f});
    });
    // Top left of the picture is red, and the top is up.
    EXPECT_EQ(at(2, 29), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(29, 29), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(at(2, 2), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(at(29, 2), (Pixel{255, 255, 255, 255}));
    // The white quarter at half strength over black.
    Pixel half = at(48, 16);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(half[c], 128, 2) << c;
}

TEST_F(SpriteBatchTest, LaterQuadsBlendOverEarlierOnes) {
    frame(Color::white(), [](engine::SpriteBatch& b) {
        b.fill({0, 0, 64, 48}, {0, 0, 1, 1});
        b.fill({0, 0, 32, 48}, {1, 0, 0, 0.25f});
    });
    Pixel mixed = at(10, 10);
    // A quarter of red is 64 of 255, and three quarters of the blue below remain, 191.
    EXPECT_NEAR(mixed[0], 64, 2);
    EXPECT_NEAR(mixed[2], 191, 2);
    EXPECT_EQ(at(40, 10), (Pixel{0, 0, 255, 255}));
}

TEST_F(SpriteBatchTest, QuadsOfOnePictureGoOutTogether) {
    engine::GpuTexture atlas(2, 2, fourColours());
    engine::GpuTexture other(2, 2, fourColours());
    struct Case {
        const char* name;
        std::size_t quads;
        bool alternate;
        std::size_t drawCalls;
    };
    // A run ends when the picture changes or the batch is full: one quad over the limit costs a
    // second call, and ten quads taking turns cost ten.
    const Case cases[] = {
        {"one atlas", 2000, false, 1},
        {"more than a batch holds", engine::SpriteBatch::kMaxQuads + 1, false, 2},
        {"two pictures in turn", 10, true, 10},
    };
    for (const auto& c : cases) {
        frame(Color::black(), [&](engine::SpriteBatch& b) {
            for (std::size_t i = 0; i < c.quads; ++i)
                b.draw(c.alternate && i % 2 ? &other : &atlas, {float(i % 64), float(i % 48), 4, 4}, {0, 0, 1, 1},
                       Color::white());
        });
        EXPECT_EQ(batch->stats().quads, c.quads) << c.name;
        EXPECT_EQ(batch->stats().drawCalls, c.drawCalls) << c.name;
    }
}

TEST_F(SpriteBatchTest, ShadersThatDoNotBuildSayWhy) {
    // The undeclared name must appear in the reason, so the text of the GL compiler has to be
    // passed on, together with which of the two shaders failed.
    std::string error;
    auto broken = engine::ShaderProgram::build("#version 300 es\nvoid main() { gl_Position = oops; }\n",
                                               "#version 300 es\nvoid main() {}\n", error);
    EXPECT_EQ(broken, nullptr);
    EXPECT_NE(error.find("vertex shader"), std::string::npos) << error;
    EXPECT_NE(error.find("oops"), std::string::npos) << error;
}

TEST_F(SpriteBatchTest, AnAtlasPlacesPicturesApartUntilItIsFull) {
    engine::TextureAtlas atlas(16);
    // The vectors start as zeros, so the loop sets just the colour and the alpha of each pixel.
    std::vector<std::uint8_t> red(6 * 4 * 4), blue(6 * 4 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
        blue[i + 2] = 255;
        blue[i + 3] = 255;
    }
    auto first = atlas.add(6, 4, red);
    auto second = atlas.add(6, 4, blue);
    auto third = atlas.add(6, 4, red);  // no room left on the first shelf: a second one
    ASSERT_TRUE(first && second && third);
    // The first picture takes columns 0 to 5 and column 6 stays free, so the second starts at 7. A
    // third would start at 14 and end past 16, so it goes to row 5, below four rows and a free
    // one.
    EXPECT_FLOAT_EQ(second->x, 7.0f / 16) << "a pixel apart";
    EXPECT_FLOAT_EQ(third->y, 5.0f / 16);
    // One column wider than the whole atlas, so it fits on no shelf.
    EXPECT_FALSE(atlas.add(17, 1, std::vector<std::uint8_t>(17 * 4)));
    // Even from row 5 the twelve rows would reach 17, past the atlas's 16.
    EXPECT_FALSE(atlas.add(6, 12, std::vector<std::uint8_t>(6 * 12 * 4))) << "no room below";

    frame(Color::black(), [&](engine::SpriteBatch& b) {
        b.draw(&atlas.texture(), {0, 0, 6, 4}, *first, Color::white());
        b.draw(&atlas.texture(), {10, 0, 6, 4}, *second, Color::white());
    });
    EXPECT_EQ(at(2, 2), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(12, 2), (Pixel{0, 0, 255, 255}));
    // Both pictures live in one texture, so their quads go out in a single call.
    EXPECT_EQ(batch->stats().drawCalls, 1u);
    atlas.clear();
    // After clearing, places are given from the start again, so a rectangle handed out earlier may
    // now show another picture.
    EXPECT_FLOAT_EQ(atlas.add(6, 4, red)->x, 0.0f);
}

TEST_F(SpriteBatchTest, AClipCutsQuadsAndTheirPicturesAtItsEdge) {
    engine::GpuTexture picture(2, 2, fourColours());
    frame(Color::black(), [&](engine::SpriteBatch& b) {
        // The picture's right half only: green over white.
        b.setClip(Rect{16, 0, 16, 32});
        // The quad is cut to columns 16 to 31, and its source is cut by the same share, to u from
        // 0.5 to 1.
        b.draw(&picture, {0, 0, 32, 32}, {0, 0, 1, 1}, Color::white());
        b.fill({40, 0, 8, 8}, {1, 0, 0, 1});
        b.setClip(std::nullopt);
        b.fill({48, 40, 4, 4}, {0, 0, 1, 1});
    });
    EXPECT_EQ(at(15, 29), (Pixel{0, 0, 0, 255})) << "left of the clip";
    EXPECT_EQ(at(29, 29), (Pixel{0, 255, 0, 255})) << "the picture keeps its place, not squeezed";
    EXPECT_EQ(at(29, 2), (Pixel{255, 255, 255, 255}));
    // Column 17 reads u = 17.5 / 32 = 0.55, between the middles of the two texels at 0.25 and
    // 0.75, so some red is still mixed in.
    Pixel seam = at(17, 29);
    EXPECT_GT(seam[0], 0) << "the cut edge shows the middle of the picture, red fading into green";
    EXPECT_EQ(at(44, 4), (Pixel{0, 0, 0, 255})) << "wholly outside: not drawn";
    EXPECT_EQ(at(50, 42), (Pixel{0, 0, 255, 255})) << "no clip after it is taken away";
    // The picture and the last fill; the fill outside the clip is not counted.
    EXPECT_EQ(batch->stats().quads, 2u);
}

TEST_F(SpriteBatchTest, AQuadTheClipLeavesOutIsNotRecorded) {
    engine::GpuTexture picture(2, 2, fourColours());
    // Makes the same drawing with the hidden fill at a chosen x. At y = 40 it is above the clip's
    // 32 rows, so it stays hidden whichever x is given.
    auto clipped = [&](float hiddenX) {
        return [&picture, hiddenX](engine::SpriteBatch& b) {
            b.draw(&picture, {0, 0, 16, 16}, {0, 0, 1, 1}, Color::white());
            b.setClip(Rect{0, 0, 32, 32});
            b.fill({hiddenX, 40, 4, 4}, {1, 0, 0, 1});
            b.setClip(std::nullopt);
            b.draw(&picture, {20, 0, 8, 8}, {0, 0, 1, 1}, Color::white());
        };
    };
    frame(Color::black(), clipped(40));
    // If the hidden fill were recorded, it would part the two quads of the picture, and they could
    // not share a call.
    EXPECT_EQ(batch->stats().drawCalls, 1u) << "no run of its own between two of one picture";
    EXPECT_EQ(batch->stats().quads, 2u);
    // Opened without the fixture's frame because this drawing is to be recorded and compared, not
    // drawn.
    batch->begin(kWidth, kHeight);
    clipped(50)(*batch);
    // The hidden fill is at 50 here and was at 40 in the frame drawn, yet the two recordings must
    // be equal.
    EXPECT_TRUE(batch->sameAsLastDrawn()) << "what the clip leaves out does not change the frame";
    // Closes the recording in place of end, so nothing of it reaches the target.
    batch->discard();
}
