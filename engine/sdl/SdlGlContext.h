#pragma once

#include <memory>
#include <string>

#include "engine/render/GpuContext.h"

struct SDL_Window;

namespace engine {

// The GL context of an SDL window: OpenGL ES 3.0, or desktop GL 3.3 core where ES is
// missing (its drivers take the same shaders through their ES 3 compatibility).
class SdlGlContext : public GpuContext {
public:
    // Sets what the window's context must be; call before the window is made.
    static void askForGlEs();
    // Null, with the reason, when the window cannot have one.
    [[nodiscard]] static std::unique_ptr<SdlGlContext> create(SDL_Window* window, std::string& error);
    ~SdlGlContext() override;
    SdlGlContext(const SdlGlContext&) = delete;
    SdlGlContext& operator=(const SdlGlContext&) = delete;

    bool makeCurrent() override;
    std::string describe() const override;
    // Shows what was drawn into the window's own framebuffer.
    void swap();

private:
    SdlGlContext(SDL_Window* window, void* context) : window_(window), context_(context) {}
    SDL_Window* window_;
    void* context_;
};

}  // namespace engine
