#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/VideoColour.h"

namespace engine {

class ShaderProgram;

// A video frame on the GPU as its decoder gives it: YUV 4:2:0, a full-size luma plane and
// two half-size chroma planes, turned into colour by the shaders that draw it, by its
// stream's colour matrix, range and transfer (`colourShader`). Each frame is sent straight
// from the decoder's planes (with their strides), with no copy on the way.
class YuvTexture {
public:
    // A sample a byte, or two (16 bits, the low byte first: deep colours).
    YuvTexture(int width, int height, int sampleBytes = 1);
    ~YuvTexture();
    YuvTexture(const YuvTexture&) = delete;
    YuvTexture& operator=(const YuvTexture&) = delete;

    // Each plane's bytes and stride (bytes a row); chroma planes are (width+1)/2 samples wide
    // and (height+1)/2 high.
    void update(std::span<const std::uint8_t> y, int yStride, std::span<const std::uint8_t> u, int uStride, std::span<const std::uint8_t> v,
                int vStride);
    int width() const { return width_; }
    int height() const { return height_; }
    int sampleBytes() const { return sampleBytes_; }
    unsigned plane(int index) const { return planes_[index]; }

    void setColour(const VideoColour& colour) { colour_ = colour; }
    const VideoColour& colour() const { return colour_; }
    // Whether its colours go through light (HDR, or wide primaries), which takes the
    // shader's wide form.
    bool wide() const { return colour_.transfer != VideoColour::Transfer::Sdr || colour_.widePrimaries; }

    // GLSL of `float yuvSample(sampler2D plane, vec2 at)`, a plane's sample (0 to 1, of one
    // byte or two), and of `vec3 yuvColour(vec3 yuv)`, the colour of the three samples, in
    // the wide form or the plain one; their uniforms are set by `setUniforms`.
    static std::string colourShader(bool wide);
    // Sets the conversion's uniforms of the bound program for this frame's colours.
    void setUniforms(const ShaderProgram& program) const;

private:
    int width_;
    int height_;
    int sampleBytes_;
    unsigned planes_[3] = {};
    VideoColour colour_;
};

}  // namespace engine
