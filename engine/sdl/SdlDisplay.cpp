#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/sdl/SdlDisplay.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/headless/SimulatedScreen.h"

namespace engine {

namespace {

std::optional<Key> keyOf(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK: return Key::Escape;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        default: break;
    }
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    return std::nullopt;
}

}  // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::openWindow(int width, int height, Log& log, const std::string& spritesDir) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log.warning(std::string("no window: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlDisplay> display(new SdlDisplay(Kind::Window, log));
    SDL_Rect usable{0, 0, width, height};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        display->windowScale_ = std::min({1.0f, 0.92f * static_cast<float>(usable.w) / static_cast<float>(width),
                                          0.92f * static_cast<float>(usable.h) / static_cast<float>(height)});
    display->window_ = SDL_CreateWindow("NURA과학", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        static_cast<int>(static_cast<float>(width) * display->windowScale_),
                                        static_cast<int>(static_cast<float>(height) * display->windowScale_),
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!display->window_) {
        log.warning(std::string("no window: ") + SDL_GetError());
        return nullptr;
    }
    display->renderer_ = SDL_CreateRenderer(display->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!display->renderer_) display->renderer_ = SDL_CreateRenderer(display->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!display->renderer_) {
        log.warning(std::string("no window renderer: ") + SDL_GetError());
        return nullptr;
    }
    display->width_ = width;
    display->height_ = height;
    display->drawing_ = std::make_unique<SdlRenderer>(display->renderer_, log, spritesDir);
    return display;
}

std::unique_ptr<SdlDisplay> SdlDisplay::openOffscreen(int width, int height, Log& log, const std::string& spritesDir) {
    std::unique_ptr<SdlDisplay> display(new SdlDisplay(Kind::Offscreen, log));
    display->spritesDir_ = spritesDir;
    if (!display->makeSurface(width, height)) return nullptr;
    return display;
}

bool SdlDisplay::makeSurface(int width, int height) {
    // The picture is exactly the screen's size, so nothing is scaled on the way.
    drawing_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        log_.error(std::string("no off-screen drawing: ") + SDL_GetError());
        return false;
    }
    width_ = width;
    height_ = height;
    drawing_ = std::make_unique<SdlRenderer>(renderer_, log_, spritesDir_);
    return true;
}

SdlDisplay::~SdlDisplay() {
    drawing_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    if (kind_ == Kind::Window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last SDL user lets SDL go whole, with the helpers it started for the desktop.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlDisplay::pollEvents(Engine& engine, SimulatedScreen& screen) {
    if (kind_ != Kind::Window) return;
    auto point = [&](int x, int y) { return Vec2{static_cast<float>(x), static_cast<float>(screen.height() - y)}; };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: engine.quit(); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) engine.input().queuePointer(PointerAction::Down, point(e.button.x, e.button.y));
                else if (e.button.button == SDL_BUTTON_X1) engine.input().queueKey(Key::Escape, true);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) engine.input().queuePointer(PointerAction::Up, point(e.button.x, e.button.y));
                else if (e.button.button == SDL_BUTTON_X1) engine.input().queueKey(Key::Escape, false);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.state & SDL_BUTTON_LMASK)
                    engine.input().queuePointer(PointerAction::Move, point(e.motion.x, e.motion.y));
                break;
            case SDL_KEYDOWN:
                if (auto key = keyOf(e.key.keysym.scancode); key && !e.key.repeat) engine.input().queueKey(*key, true);
                break;
            case SDL_KEYUP:
                if (auto key = keyOf(e.key.keysym.scancode)) engine.input().queueKey(*key, false);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.setFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.setFocus(false);
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    screen.resize(std::max(1, static_cast<int>(static_cast<float>(e.window.data1) / windowScale_)),
                                  std::max(1, static_cast<int>(static_cast<float>(e.window.data2) / windowScale_)));
                    width_ = screen.width();
                    height_ = screen.height();
                }
                break;
            default: break;
        }
    }
}

void SdlDisplay::draw(Engine& engine) {
    if (kind_ == Kind::Offscreen && !pendingShot_) return;
    int width = engine.screen().width();
    int height = engine.screen().height();
    if (kind_ == Kind::Offscreen && (width != width_ || height != height_) && !makeSurface(width, height)) {
        shotResult_ = false;
        pendingShot_.reset();
        return;
    }
    drawing_->draw(engine);
    if (!pendingShot_) return;
    shotResult_ = drawing_->savePng(*pendingShot_, width, height);
    pendingShot_.reset();
}

void SdlDisplay::present(const SimulatedScreen& screen) {
    if (kind_ != Kind::Window) return;
    SDL_RenderPresent(renderer_);
    if (screen.width() != width_ || screen.height() != height_) fitWindow(screen.width(), screen.height());
}

void SdlDisplay::fitWindow(int width, int height) {
    // The app turned the screen: the window turns with it.
    width_ = width;
    height_ = height;
    SDL_SetWindowSize(window_, static_cast<int>(static_cast<float>(width) * windowScale_),
                      static_cast<int>(static_cast<float>(height) * windowScale_));
}

}  // namespace engine
