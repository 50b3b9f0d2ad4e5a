#pragma once

#include <cstdint>
#include <span>

namespace engine {

// A picture on the GPU: RGBA8, top row first as pictures are stored, smoothed when scaled,
// clamped at its edges (a 3D draw may read it otherwise, TextureSampling), with its halved
// copies once they are asked for. Made and used while a GpuContext is current.
class GpuTexture {
public:
    // The pixels hold width * height * 4 bytes; a picture of no pixels is 1 x 1 white.
    GpuTexture(int width, int height, std::span<const std::uint8_t> rgba);
    ~GpuTexture();
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    // Replaces the pixels of a picture of the same size.
    void update(std::span<const std::uint8_t> rgba);
    // Replaces the pixels of a part of it (a width x height picture, top row first).
    void update(int x, int y, int width, int height, std::span<const std::uint8_t> rgba);
    int width() const { return width_; }
    int height() const { return height_; }
    unsigned handle() const { return texture_; }
    // Makes its halved copies, and makes them again with every update from then on.
    void generateMipmaps();
    bool hasMipmaps() const { return mipmaps_; }

private:
    int width_;
    int height_;
    unsigned texture_ = 0;
    bool mipmaps_ = false;
};

}  // namespace engine
