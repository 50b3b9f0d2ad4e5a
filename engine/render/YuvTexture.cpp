#include "engine/render/YuvTexture.h"

#include <epoxy/gl.h>

#include "engine/core/Verify.h"

namespace engine {

namespace {
void uploadPlane(GLuint texture, int width, int height, std::span<const std::uint8_t> bytes, int stride) {
    NURA_VERIFY(stride >= width && bytes.size() >= static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) +
                                                       static_cast<std::size_t>(width));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, bytes.data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}
}  // namespace

YuvTexture::YuvTexture(int width, int height) : width_(width), height_(height) {
    glGenTextures(3, planes_);
    for (int i = 0; i < 3; ++i) {
        int w = i == 0 ? width : (width + 1) / 2;
        int h = i == 0 ? height : (height + 1) / 2;
        glBindTexture(GL_TEXTURE_2D, planes_[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

YuvTexture::~YuvTexture() { glDeleteTextures(3, planes_); }

void YuvTexture::update(std::span<const std::uint8_t> y, int yStride, std::span<const std::uint8_t> u, int uStride,
                        std::span<const std::uint8_t> v, int vStride) {
    int chromaWidth = (width_ + 1) / 2, chromaHeight = (height_ + 1) / 2;
    uploadPlane(planes_[0], width_, height_, y, yStride);
    uploadPlane(planes_[1], chromaWidth, chromaHeight, u, uStride);
    uploadPlane(planes_[2], chromaWidth, chromaHeight, v, vStride);
}

}  // namespace engine
