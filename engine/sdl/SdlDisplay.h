#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/GpuContext.h"
#include "engine/sdl/SdlTouches.h"
#include "engine/sdl/UiPainter.h"
#include "engine/world/WorldRenderer.h"

struct SDL_Window;

namespace engine {

class SimulatedScreen;
class SdlGlContext;

// Where the app is drawn: a window on the desktop, or memory when there is no display.
// Both draw through the same GL ES path into a picture of the screen's size: in a window
// the screen is the window's drawable pixels (it follows every resize and keeps the
// window's shape whatever orientation the app asks for, as a desktop cannot be turned), a
// context without a display (EGL surfaceless) keeps the picture in memory. A window takes a
// touch screen's fingers and the mouse as a finger, Escape (and a mouse's back button) as
// the back key, passes focus changes on and quits the app when it is closed.
// Pictures of what is drawn can be written as PNG files in both cases.
class SdlDisplay {
public:
    enum class Kind { Window, Offscreen };

    // A window for a screen of this size, scaled down to fit the desktop (said once); null
    // when there is no display.
    static std::unique_ptr<SdlDisplay> openWindow(int width, int height, Log& log, const std::string& spritesDir);
    static std::unique_ptr<SdlDisplay> openOffscreen(int width, int height, Log& log, const std::string& spritesDir);
    ~SdlDisplay();

    Kind kind() const { return kind_; }
    // Hands the window's events since the last frame to the engine.
    void pollEvents(Engine& engine, SimulatedScreen& screen);
    // Draws the frame: every frame in a window; offscreen only when a picture is asked for.
    void draw(Engine& engine);
    // Shows the frame in the window.
    void present();

    void requestScreenshot(std::string path) { pendingShot_ = std::move(path); }
    // Offscreen, every frame is drawn, not only those a screenshot asks for (to measure it).
    void setDrawEveryFrame(bool every) { drawEveryFrame_ = every; }
    // The outcome of the last picture asked for, once it has been taken.
    std::optional<bool> screenshotResult() const { return shotResult_; }
    // What the last frame drew, for tests.
    const SpriteBatchStats& drawStats() const { return painter_->stats(); }
    std::size_t keptPictures() const { return painter_->keptPictures(); }
    const Renderer3DStats& worldStats() const { return world_->stats(); }

private:
    SdlDisplay(Kind kind, Log& log) : kind_(kind), log_(log) {}
    bool startDrawing(std::unique_ptr<GpuContext> context, const std::string& spritesDir, int width, int height);
    // A window size of this shape that fits the desktop, at most this size.
    std::pair<int, int> fitToDesktop(int width, int height) const;
    void fitScreenToWindow(SimulatedScreen& screen);
    bool savePng(const std::string& path) const;

    Kind kind_;
    Log& log_;
    SDL_Window* window_ = nullptr;
    SdlGlContext* windowContext_ = nullptr;  // the context, when it is a window's
    std::unique_ptr<GpuContext> context_;
    std::unique_ptr<Framebuffer> frame_;
    std::unique_ptr<WorldRenderer> world_;
    std::unique_ptr<UiPainter> painter_;
    SdlTouches touches_;
    bool fitted_ = false;
    // The frame just drawn, into each texture asked for.
    void fillCaptures(const std::vector<std::shared_ptr<Texture>>& textures) const;
    std::optional<std::string> pendingShot_;
    bool drawEveryFrame_ = false;
    std::optional<bool> shotResult_;
};

}  // namespace engine
