#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

// An off-screen picture to draw into: RGBA8 colour and a 24-bit depth buffer, of a fixed
// size. Made and used while a GpuContext is current.
class Framebuffer {
public:
    Framebuffer(int width, int height);
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    bool complete() const { return complete_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Makes it the target of the draws that follow, over its whole size.
    void bind() const;
    // Binds it and fills it with the colour, the depth with the far plane.
    void clear(Color colour) const;
    // The picture as drawn, RGBA, top row first (GL reads bottom-up).
    std::vector<std::uint8_t> readPixels() const;
    // The same into `into`, whose storage is reused: a picture read at every move of the
    // screen takes no new memory each time.
    void readPixels(std::vector<std::uint8_t>& into) const;
    // Copies the picture onto the window's own framebuffer, scaled to its size.
    void showInWindow(int windowWidth, int windowHeight) const;

    // What the current context's driver says it is ("OpenGL ES 3.2 Mesa ... on llvmpipe").
    static std::string driverName();

private:
    int width_;
    int height_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    bool complete_ = false;
};

}  // namespace engine
