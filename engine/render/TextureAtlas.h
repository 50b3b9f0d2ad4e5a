#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "engine/core/Math.h"
#include "engine/render/GpuTexture.h"

namespace engine {

// Many small pictures in one texture, so that quads of different pictures still go out
// in one draw call: pictures are placed on shelves, left to right, a pixel apart. Once
// full it takes nothing more until it is cleared.
class TextureAtlas {
public:
    explicit TextureAtlas(int size);

    // Where the picture went, as picture coordinates (0 to 1 from the top left), or
    // nothing when it does not fit in what is left.
    std::optional<Rect> add(int width, int height, std::span<const std::uint8_t> rgba);
    // Forgets every picture; what was placed is overwritten by what comes next.
    void clear();
    const GpuTexture& texture() const { return *texture_; }

private:
    int size_;
    std::unique_ptr<GpuTexture> texture_;
    int shelfTop_ = 0;
    int shelfHeight_ = 0;
    int cursor_ = 0;
};

}  // namespace engine
