/*
 * Draws into a colour and a depth renderbuffer and gets the result out, either as bytes in memory
 * or as a scaled copy in the window. Every method calls GL directly, so the context that made the
 * object must be current, in the destructor too. Most of them change the framebuffer binding and
 * leave it changed, so a caller drawing elsewhere has to bind its own target again.
 */
#include "engine/render/Framebuffer.h"

#include <epoxy/gl.h>

#include <cstring>

namespace engine {

// Leaves the new framebuffer bound, but sets no viewport; bind() does that.
Framebuffer::Framebuffer(int width, int height) : width_(width), height_(height) {
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // The constructor cannot return a failure, so a combination the driver refuses shows only
    // here, through complete().
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

Framebuffer::~Framebuffer() {
    glDeleteRenderbuffers(1, &depth_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteFramebuffers(1, &framebuffer_);
}

void Framebuffer::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

void Framebuffer::clear(Color colour) const {
    bind();
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Only the colour is copied: GL allows linear filtering for no depth blit. Afterwards the window's
// framebuffer is bound for both reading and drawing, while the viewport stays as it was.
void Framebuffer::showInWindow(int windowWidth, int windowHeight) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::string Framebuffer::driverName() {
    // glGetString gives null when no context is current, and a std::string must not be built from
    // null.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
}

std::vector<std::uint8_t> Framebuffer::readPixels() const {
    std::vector<std::uint8_t> pixels;
    readPixels(pixels);
    return pixels;
}

void Framebuffer::readPixels(std::vector<std::uint8_t>& into) const {
    auto rowBytes = static_cast<std::size_t>(width_) * 4;
    into.resize(rowBytes * static_cast<std::size_t>(height_));
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, into.data());
    // Turned top row first in place, a row at a time.
    std::vector<std::uint8_t> row(rowBytes);
    // With 5 rows this swaps 0 with 4 and 1 with 3, and the middle row 2 stays. With one row or
    // none the loop does not run.
    for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* upper = into.data() + static_cast<std::size_t>(top) * rowBytes;
        std::uint8_t* lower = into.data() + static_cast<std::size_t>(bottom) * rowBytes;
        std::memcpy(row.data(), upper, rowBytes);
        std::memcpy(upper, lower, rowBytes);
        std::memcpy(lower, row.data(), rowBytes);
    }
}

}  // namespace engine
