/*
 * Opens a GL ES 3 context on Mesa's surfaceless EGL platform and hands it over already current.
 * The steps run in a fixed order, each using the last one's result: display, config, context,
 * binding. The first that fails writes its reason and ends in null. No surface is ever bound, so
 * draws need a framebuffer object as their target.
 */
#include "engine/render/EglContext.h"

#include <epoxy/egl.h>

#include <cstdio>

#include "engine/render/Framebuffer.h"

namespace engine {

namespace {
// eglGetError also resets the stored error, so this must run right after the failed step, before
// eglTerminate or another EGL call replaces the code.
std::string eglError(const char* step) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(step) + " failed (EGL error " + code + ")";
}
}  // namespace

std::unique_ptr<EglContext> EglContext::create(std::string& error) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "EGL cannot choose a platform (no EGL_EXT_platform_base)";
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        error = eglError("opening Mesa's surfaceless EGL display");
        return nullptr;
    }
    // Without a pbuffer bit no config is offered, though nothing is drawn into a pbuffer.
    const EGLint configWanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configWanted, &config, 1, &configs) || configs == 0) {
        error = eglError("choosing a GL ES 3 config");
        eglTerminate(display);
        return nullptr;
    }
    // eglCreateContext makes a context for the API bound to the calling thread, so this comes
    // first.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextWanted[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextWanted);
    if (context == EGL_NO_CONTEXT) {
        error = eglError("creating a GL ES 3 context");
        eglTerminate(display);
        return nullptr;
    }
    // The constructor is private, which rules out make_unique. From here on the destructor
    // releases the context, also when makeCurrent fails below.
    auto made = std::unique_ptr<EglContext>(new EglContext);
    made->display_ = display;
    made->context_ = context;
    if (!made->makeCurrent()) {
        error = eglError("making the context current");
        return nullptr;
    }
    return made;
}

EglContext::~EglContext() {
    if (!display_) return;
    // A context that is still current is only marked for deletion, so it is released from the
    // thread first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    // The display stays initialised: EGL gives one display per platform to the whole
    // process, and the next context (a test's, a resized picture's) takes it up again.
}

bool EglContext::makeCurrent() { return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE; }

std::string EglContext::describe() const { return Framebuffer::driverName(); }

}  // namespace engine
