/*
 * Keeps one RGBA8 texture whose size is fixed when it is made; updates replace its pixels without
 * new storage. Each upload first checks the byte count, because GL reads as much as the size calls
 * for from a bare pointer. The uploads and generateMipmaps leave the texture bound on the active
 * unit.
 */
#include "engine/render/GpuTexture.h"

#include <epoxy/gl.h>

#include "engine/core/Verify.h"

namespace engine {

namespace {
constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
}  // namespace

GpuTexture::GpuTexture(int width, int height, std::span<const std::uint8_t> rgba) : width_(width), height_(height) {
    if (rgba.empty() || width <= 0 || height <= 0) {
        width_ = height_ = 1;
        rgba = kWhite;
    }
    NURA_VERIFY(rgba.size() == static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's default reduction filter needs halved copies, and a texture without them would count as
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GpuTexture::~GpuTexture() { glDeleteTextures(1, &texture_); }

void GpuTexture::generateMipmaps() {
    // Remembered so that both updates rebuild the copies, which would otherwise still show the old
    // pixels.
    mipmaps_ = true;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glGenerateMipmap(GL_TEXTURE_2D);
}

void GpuTexture::update(std::span<const std::uint8_t> rgba) {
    NURA_VERIFY(rgba.size() == static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (mipmaps_) glGenerateMipmap(GL_TEXTURE_2D);
}

void GpuTexture::update(int x, int y, int width, int height, std::span<const std::uint8_t> rgba) {
    // In a texture 64 wide, a part 8 wide fits at x = 56 but not at 60.
    NURA_VERIFY(x >= 0 && y >= 0 && x + width <= width_ && y + height <= height_);
    NURA_VERIFY(rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (mipmaps_) glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace engine
