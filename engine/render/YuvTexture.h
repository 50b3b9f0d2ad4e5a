#pragma once

#include <cstdint>
#include <span>

namespace engine {

// A video frame on the GPU as its decoder gives it: YUV 4:2:0, a full-size luma plane and
// two half-size chroma planes, turned into colour by the 3D renderer's shader. Each frame
// is sent straight from the decoder's planes (with their strides), with no copy on the way.
class YuvTexture {
public:
    YuvTexture(int width, int height);
    ~YuvTexture();
    YuvTexture(const YuvTexture&) = delete;
    YuvTexture& operator=(const YuvTexture&) = delete;

    // Each plane's bytes and stride (bytes a row); chroma planes are (width+1)/2 wide and
    // (height+1)/2 high.
    void update(std::span<const std::uint8_t> y, int yStride, std::span<const std::uint8_t> u, int uStride,
                std::span<const std::uint8_t> v, int vStride);
    int width() const { return width_; }
    int height() const { return height_; }
    unsigned plane(int index) const { return planes_[index]; }

private:
    int width_;
    int height_;
    unsigned planes_[3] = {};
};

}  // namespace engine
