#pragma once

#include <cstdint>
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
// A frame is drawn only when its picture can differ from the one drawn before: what it
// would draw is gathered first (the world's cameras and meshes, the interface's quads) and
// drawn only when that differs, when a picture or mesh was sent up since (a new video or
// camera picture), or when the window asked (shown, uncovered, resized); otherwise the
// window keeps showing what it shows.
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
    // Which frames are drawn: those whose picture can differ (a window's way), only those a
    // picture is asked for (offscreen's way), or every one (to measure drawing).
    enum class Drawing { WhenChanged, WhenAsked, EveryFrame };
    void setDrawing(Drawing drawing) { drawing_ = drawing; }
    // Draws the frame when it is to be drawn.
    void draw(Engine& engine);
    // Shows the frame in the window, when one was drawn.
    void present();
    bool drewLastFrame() const { return drewLastFrame_; }
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // Waits for the window's next event, at most this long; the seconds it waited.
    double waitForEvent(double seconds);

    void requestScreenshot(std::string path) { pendingShot_ = std::move(path); }
    // The outcome of the last picture asked for, once it has been taken.
    std::optional<bool> screenshotResult() const { return shotResult_; }
    // What the last frame drew, for tests.
    const SpriteBatchStats& drawStats() const { return painter_->stats(); }
    std::size_t keptPictures() const { return painter_->keptPictures(); }
    const Renderer3DStats& worldStats() const { return world_->stats(); }

private:
    SdlDisplay(Kind kind, Log& log)
        : kind_(kind), log_(log), drawing_(kind == Kind::Window ? Drawing::WhenChanged : Drawing::WhenAsked) {}
    bool startDrawing(std::unique_ptr<GpuContext> context, const std::string& spritesDir, int width, int height);
    // A window size of this shape that fits the desktop, at most this size.
    std::pair<int, int> fitToDesktop(int width, int height) const;
    void fitScreenToWindow(SimulatedScreen& screen);
    bool savePng(const std::string& path) const;
    // The frame just drawn, into each texture asked for.
    void fillCaptures(const std::vector<std::shared_ptr<Texture>>& textures) const;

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
    std::optional<std::string> pendingShot_;
    Drawing drawing_;
    bool redraw_ = true;  // the window asked for a picture, or the picture's size changed
    bool drewLastFrame_ = false;
    std::uint64_t framesDrawn_ = 0;
    std::optional<bool> shotResult_;
};

}  // namespace engine
