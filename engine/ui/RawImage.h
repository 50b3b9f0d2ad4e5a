#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/VideoColour.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Pixels that code fills (a video frame, the camera picture), rows from the top: RGBA, 8
// bits a channel, or a video decoder's YUV 4:2:0 planes as they come (`pixels` the luma
// plane, `u` and `v` the half-size chroma planes, a byte a sample or two, the low one
// first), which the renderer turns into colour by the video's colour description. The generation changes with every new picture, so a
// renderer knows when to upload it again.
struct Texture {
    enum class Format { Rgba, Yuv420 };
    int width = 0;
    int height = 0;
    Format format = Format::Rgba;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> u, v;
    int sampleBytes = 1;
    VideoColour colour;
    std::uint64_t generation = 0;

    static int chromaWidth(int w) { return (w + 1) / 2; }
    void resize(int w, int h, Format as = Format::Rgba, int bytesASample = 1) {
        width = w;
        height = h;
        format = as;
        sampleBytes = as == Format::Rgba ? 1 : bytesASample;
        auto area = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        auto chroma = static_cast<std::size_t>(chromaWidth(w)) * static_cast<std::size_t>(chromaWidth(h));
        if (as == Format::Rgba) {
            pixels.assign(area * 4, 0);
            u.clear();
            v.clear();
        } else {
            // Black: no light, no colour (in the upper byte of a sample of two).
            fill(pixels, area, 16);
            fill(u, chroma, 128);
            fill(v, chroma, 128);
        }
        ++generation;
    }
    void fill(std::vector<std::uint8_t>& plane, std::size_t samples, std::uint8_t value) const {
        plane.assign(samples * static_cast<std::size_t>(sampleBytes), sampleBytes == 2 ? 0 : value);
        for (std::size_t i = 1; sampleBytes == 2 && i < plane.size(); i += 2) plane[i] = value;
    }
    // Whether the planes hold what the size and format say.
    bool complete() const {
        auto area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        auto chroma = static_cast<std::size_t>(chromaWidth(width)) * static_cast<std::size_t>(chromaWidth(height));
        auto bytes = static_cast<std::size_t>(sampleBytes);
        if (width <= 0 || height <= 0) return false;
        if (format == Format::Rgba) return pixels.size() >= area * 4;
        return pixels.size() >= area * bytes && u.size() >= chroma * bytes && v.size() >= chroma * bytes;
    }
};

// Shows a texture stretched over its rectangle, or, keeping its shape, as large as fits
// inside it, in its middle (a video's picture, portrait or landscape, in a frame).
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    bool preserveAspect = false;
};

}  // namespace engine
