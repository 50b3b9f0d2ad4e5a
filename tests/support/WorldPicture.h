#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/EglContext.h"
#include "engine/render/Framebuffer.h"
#include "engine/world/WorldRenderer.h"

namespace testing_support {

// The engine's 3D world drawn headless (EGL on the CPU rasteriser) into a small target, and
// read back: what the cameras see, pixel by pixel.
class WorldPicture {
public:
    using Pixel = std::array<int, 4>;

    WorldPicture(engine::Engine& engine, int width, int height) : engine_(engine), width_(width), height_(height) {
        std::string error;
        context_ = engine::EglContext::create(error);
        EXPECT_TRUE(context_) << error;
        if (!context_) return;
        target_ = std::make_unique<engine::Framebuffer>(width, height);
        world_ = engine::WorldRenderer::create(engine.log(), error);
        EXPECT_TRUE(world_) << error;
    }
    bool ready() const { return world_ != nullptr; }
    // Draws the world now and keeps its pixels.
    void draw() {
        target_->bind();
        world_->gather(engine_, width_, height_);
        world_->draw(width_, height_);
        pixels_ = target_->readPixels();
    }
    // Column x, row y from the bottom.
    Pixel at(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }
    bool is(int x, int y, Pixel colour, int tolerance = 2) const {
        Pixel p = at(x, y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[static_cast<std::size_t>(c)] - colour[static_cast<std::size_t>(c)]) > tolerance) return false;
        return true;
    }
    // Pixels that are not the colour, in the rectangle (x, y from the bottom left).
    int differing(Pixel colour, int x = 0, int y = 0, int w = -1, int h = -1) const {
        if (w < 0) w = width_;
        if (h < 0) h = height_;
        int n = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) n += is(xx, yy, colour, 6) ? 0 : 1;
        return n;
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    engine::Engine& engine_;
    int width_, height_;
    std::unique_ptr<engine::EglContext> context_;
    std::unique_ptr<engine::Framebuffer> target_;
    std::unique_ptr<engine::WorldRenderer> world_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace testing_support
