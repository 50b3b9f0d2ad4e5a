#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

// Pixels that code fills (a video frame, the camera picture): RGBA, 8 bits a channel,
// rows from the top. The generation changes with every new picture, so a renderer knows
// when to upload it again.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint64_t generation = 0;

    void resize(int w, int h) {
        width = w;
        height = h;
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
        ++generation;
    }
};

// Shows a texture stretched over its rectangle.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
};

}  // namespace engine
