#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Forward.h"
#include "engine/sdl/SdlRenderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class SimulatedScreen;

// Where the app is drawn: a window on the desktop, or memory when there is no display.
// A window takes the mouse as a finger, Escape (and a mouse's back button) as the back key,
// passes focus changes on and quits the app when it is closed. Pictures of what is drawn
// can be written as PNG files in both cases.
class SdlDisplay {
public:
    enum class Kind { Window, Offscreen };

    // A window for a screen of this size, scaled down to fit the desktop; null when there
    // is no display.
    static std::unique_ptr<SdlDisplay> openWindow(int width, int height, Log& log, const std::string& spritesDir);
    static std::unique_ptr<SdlDisplay> openOffscreen(int width, int height, Log& log, const std::string& spritesDir);
    ~SdlDisplay();

    Kind kind() const { return kind_; }
    // Hands the window's events since the last frame to the engine.
    void pollEvents(Engine& engine, SimulatedScreen& screen);
    // Draws the frame: every frame in a window; offscreen only when a picture is asked for.
    void draw(Engine& engine);
    // Shows the frame and turns the window to the screen's orientation.
    void present(const SimulatedScreen& screen);

    void requestScreenshot(std::string path) { pendingShot_ = std::move(path); }
    // The outcome of the last picture asked for, once it has been taken.
    std::optional<bool> screenshotResult() const { return shotResult_; }

private:
    SdlDisplay(Kind kind, Log& log) : kind_(kind), log_(log) {}
    void fitWindow(int width, int height);
    bool makeSurface(int width, int height);

    Kind kind_;
    Log& log_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> drawing_;
    std::string spritesDir_;
    float windowScale_ = 1;
    int width_ = 0;
    int height_ = 0;
    std::optional<std::string> pendingShot_;
    std::optional<bool> shotResult_;
};

}  // namespace engine
