#include "engine/sdl/SdlGlContext.h"

#include <SDL.h>

#if defined(NURA_ADDRESS_SANITIZER)
#include <dlfcn.h>
#include <link.h>

#include <string_view>
#endif

#include "engine/render/Framebuffer.h"

namespace engine {

namespace {
#if defined(NURA_ADDRESS_SANITIZER)
// The graphics driver (a DRI module that the GL library loads at run time) is unloaded before
// the leak checker reports at exit, and what it keeps till then would be laid to an unknown
// module that no suppression can name. Held loaded one more time, it is reported by its own
// name, which the suppression file names.
void keepGraphicsDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string_view::npos) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void keepGraphicsDriverLoaded() {}
#endif
}  // namespace

void SdlGlContext::askForGlEs() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::unique_ptr<SdlGlContext> SdlGlContext::create(SDL_Window* window, std::string& error) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::string esError = SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        context = SDL_GL_CreateContext(window);
        if (!context) {
            error = "no GL ES 3.0 context (" + esError + ") and no GL 3.3 core one (" + SDL_GetError() + ")";
            return nullptr;
        }
    }
    SDL_GL_SetSwapInterval(1);
    keepGraphicsDriverLoaded();
    return std::unique_ptr<SdlGlContext>(new SdlGlContext(window, context));
}

SdlGlContext::~SdlGlContext() { SDL_GL_DeleteContext(context_); }

bool SdlGlContext::makeCurrent() { return SDL_GL_MakeCurrent(window_, context_) == 0; }

std::string SdlGlContext::describe() const { return Framebuffer::driverName(); }

void SdlGlContext::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
