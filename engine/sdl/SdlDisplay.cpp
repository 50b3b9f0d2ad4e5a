/*
 * Draws the engine's frames into an off-screen picture, shows them in a window when there is one,
 * and passes the window's events to the engine. Both ways of opening make a GL context of their
 * own kind and then share startDrawing; when a step fails, the half-built display is dropped and
 * its destructor cleans up. A frame goes through pollEvents, draw and present in that order:
 * events fit the screen to the window and set redraw_, draw decides whether a new picture is
 * needed, and present swaps only if drewLastFrame_ says so.
 */
#include "engine/sdl/SdlDisplay.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/headless/SimulatedScreen.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/EglContext.h"
#include "engine/sdl/SdlGlContext.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScreenCapture.h"

namespace engine {

namespace {

// Scancodes name places on the keyboard, not the letters printed there. Keys without a counterpart
// give nullopt, and pollEvents drops them.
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
    // The letters are mapped by distance, so Key must list A to Z in a row as SDL does: C lies 2
    // after A in both.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    return std::nullopt;
}

// What the window shows may be gone or out of shape: it is drawn again.
bool asksForAPicture(Uint8 event) {
    return event == SDL_WINDOWEVENT_SHOWN || event == SDL_WINDOWEVENT_EXPOSED || event == SDL_WINDOWEVENT_SIZE_CHANGED ||
           event == SDL_WINDOWEVENT_RESTORED || event == SDL_WINDOWEVENT_MAXIMIZED;
}

}  // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::openWindow(int width, int height, Log& log, const std::string& spritesDir) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log.warning(std::string("no window: ") + SDL_GetError());
        return nullptr;
    }
    // From here on an early return runs the destructor, which quits the video subsystem. The
    // return above comes before that, as a failed start has nothing to give back.
    std::unique_ptr<SdlDisplay> display(new SdlDisplay(Kind::Window, log));
    auto [windowWidth, windowHeight] = display->fitToDesktop(width, height);
    if (windowWidth != width || windowHeight != height)
        log.info("the window is " + std::to_string(windowWidth) + "x" + std::to_string(windowHeight) + ": " +
                 std::to_string(width) + "x" + std::to_string(height) + " is larger than the display");
    SdlGlContext::askForGlEs();
    display->window_ = SDL_CreateWindow("NURA과학", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth, windowHeight,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!display->window_) {
        log.warning(std::string("no window: ") + SDL_GetError());
        return nullptr;
    }
    std::string error;
    auto context = SdlGlContext::create(display->window_, error);
    if (!context) {
        log.warning("no window drawing: " + error);
        return nullptr;
    }
    // The plain pointer is taken before the context is moved away; context_ owns it, and
    // windowContext_ only serves to reach swap.
    display->windowContext_ = context.get();
    if (!display->startDrawing(std::move(context), spritesDir, width, height)) return nullptr;
    return display;
}

// Both sides get the same scale, at most 1, and 8% of the usable area stays free. A 1080x1920
// screen on a usable area of 1920x1040 gets min(1, 1.636, 0.498), which makes a window of 538x957.
// If the bounds cannot be read, the size stays as asked.
std::pair<int, int> SdlDisplay::fitToDesktop(int width, int height) const {
    SDL_Rect usable{0, 0, width, height};
    float scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = std::min({1.0f, 0.92f * static_cast<float>(usable.w) / static_cast<float>(width),
                          0.92f * static_cast<float>(usable.h) / static_cast<float>(height)});
    return {std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale))),
            std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)))};
}

void SdlDisplay::fitScreenToWindow(SimulatedScreen& screen) {
    // The screen is the window's drawable pixels, one for one: what is drawn is never
    // scaled on its way to the window, so text is rasterised at the size it is seen.
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    // A window may report no drawable area; at least one pixel keeps later sizes and divisions
    // valid.
    screen.fitTo(std::max(1, drawableWidth), std::max(1, drawableHeight));
}

std::unique_ptr<SdlDisplay> SdlDisplay::openOffscreen(int width, int height, Log& log, const std::string& spritesDir) {
    std::unique_ptr<SdlDisplay> display(new SdlDisplay(Kind::Offscreen, log));
    std::string error;
    auto context = EglContext::create(error);
    if (!context) {
        log.error("no off-screen drawing: " + error);
        return nullptr;
    }
    if (!display->startDrawing(std::move(context), spritesDir, width, height)) return nullptr;
    return display;
}

// The context comes first, as the renderers and the framebuffer make GL objects in it. The size
// given here is only a start: draw replaces the framebuffer when the screen's size differs.
bool SdlDisplay::startDrawing(std::unique_ptr<GpuContext> context, const std::string& spritesDir, int width,
                              int height) {
    context_ = std::move(context);
    log_.info("drawing with " + context_->describe());
    std::string error;
    world_ = WorldRenderer::create(log_, error);
    // The painter is tried only after the world renderer succeeded, so the one check below covers
    // both and error keeps the reason of the first failure.
    if (world_) painter_ = UiPainter::create(log_, spritesDir, error);
    if (!painter_) {
        log_.error("no drawing: " + error);
        return false;
    }
    frame_ = std::make_unique<Framebuffer>(width, height);
    return frame_->complete();
}

SdlDisplay::~SdlDisplay() {
    // GL objects go while their context is still there.
    if (context_) context_->makeCurrent();
    painter_.reset();
    world_.reset();
    frame_.reset();
    // The context was made for the window, so it goes before the window does.
    context_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (kind_ == Kind::Window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last SDL user lets SDL go whole, with the helpers it started for the desktop.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlDisplay::pollEvents(Engine& engine, SimulatedScreen& screen) {
    if (kind_ != Kind::Window) return;
    // The first poll fits the screen before any position is converted, as the window may have been
    // scaled down and may have more pixels than points.
    if (!fitted_) {
        screen.keepShape();
        fitScreenToWindow(screen);
        fitted_ = true;
    }
    // Mouse positions come in window points; the screen counts drawable pixels.
    int windowWidth = 1, windowHeight = 1;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    float toPixelsX = static_cast<float>(screen.width()) / static_cast<float>(std::max(1, windowWidth));
    float toPixelsY = static_cast<float>(screen.height()) / static_cast<float>(std::max(1, windowHeight));
    // SDL counts y from the top, the engine from the bottom. In a window of 800x600 points with
    // 1600x1200 pixels, a press at (100, 50) becomes (200, 1200 - 100) = (200, 1100).
    auto point = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * toPixelsX, static_cast<float>(screen.height()) - static_cast<float>(y) * toPixelsY};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: engine.quit(); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    // SDL can report a touch a second time as a mouse event under an id of its
                    // own, so touches_ is given the id and decides whether this press counts.
                    if (touches_.takesMouseButton(e.button.which, true))
                        engine.input().queuePointer(PointerAction::Down, point(e.button.x, e.button.y));
                } else if (e.button.button == SDL_BUTTON_X1) {
                    engine.input().queueKey(Key::Escape, true);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    if (touches_.takesMouseButton(e.button.which, false))
                        engine.input().queuePointer(PointerAction::Up, point(e.button.x, e.button.y));
                } else if (e.button.button == SDL_BUTTON_X1) {
                    engine.input().queueKey(Key::Escape, false);
                }
                break;
            case SDL_MOUSEMOTION:
                // Only movement with the left button held is passed on; hovering is not, as a
                // finger has no such state.
                if ((e.motion.state & SDL_BUTTON_LMASK) && touches_.takesMouseMotion(e.motion.which))
                    engine.input().queuePointer(PointerAction::Move, point(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                // SDL gives finger positions as fractions of the window, hence the screen's size.
                touches_.finger(e.tfinger, engine.input(),
                                {static_cast<float>(screen.width()), static_cast<float>(screen.height())});
                break;
            case SDL_MOUSEWHEEL:
                // A flipped wheel reports the opposite sign, so it is turned back: a flipped -1 is
                // queued as 1.
                engine.input().queueScroll(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
                break;
            case SDL_KEYDOWN:
                // The repeats SDL sends for a held key are left out, so a press is queued once
                // until its release.
                if (auto key = keyOf(e.key.keysym.scancode); key && !e.key.repeat) engine.input().queueKey(*key, true);
                break;
            case SDL_KEYUP:
                if (auto key = keyOf(e.key.keysym.scancode)) engine.input().queueKey(*key, false);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.setFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    engine.setFocus(false);
                    // The release of a finger or button may not arrive once the focus is gone, so
                    // open touches are ended here rather than left pressed.
                    touches_.cancelAll(engine.input());
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fitScreenToWindow(screen);
                if (asksForAPicture(e.window.event)) redraw_ = true;
                break;
            default: break;
        }
    }
}

// Works out whether a picture is wanted, gathers what it would show, and draws only if something
// calls for it. A screenshot or capture forces a frame even when nothing changed.
void SdlDisplay::draw(Engine& engine) {
    // Dialogs are laid out for presses with the fonts they are drawn with. The display goes
    // before the engine it draws, so the engine never keeps a measure that is gone.
    engine.dialogs().setTextMeasure(painter_.get());
    // Cleared ahead of the early returns, so that present does not swap for a frame that was
    // skipped.
    drewLastFrame_ = false;
    auto* capture = engine.find<ScreenCapture>();
    bool captureWanted = capture && capture->pending();
    bool asked = pendingShot_.has_value() || captureWanted;
    // Leaves before anything is gathered, so frames that nobody asked for cost next to nothing.
    if (drawing_ == Drawing::WhenAsked && !asked) return;
    int width = engine.screen().width();
    int height = engine.screen().height();
    // The picture is exactly the screen's size, so nothing is scaled on the way.
    if (!frame_ || frame_->width() != width || frame_->height() != height) {
        // The new framebuffer holds no picture yet, so a redraw is forced even if the content is
        // the same.
        frame_ = std::make_unique<Framebuffer>(width, height);
        redraw_ = true;
    }
    // The world first, when a camera sees it; the interface over it.
    bool world = world_->gather(engine, width, height);
    // This only collects the interface's quads. It has to come before the test below, which asks
    // both renderers whether what they collected has changed.
    painter_->record(engine, world ? UiPainter::Under::World : UiPainter::Under::Background);
    if (!asked && !redraw_ && drawing_ != Drawing::EveryFrame && !world_->changed() && !painter_->changed()) {
        // What was recorded will not be drawn, so it is dropped before the next frame records
        // again.
        painter_->discard();
        return;
    }
    // Each frame starts from black: what no camera's view covers (the bands beside a view
    // of another shape) shows nothing, never what an earlier frame left there.
    frame_->clear(Color::black());
    world_->draw(width, height);
    // Bound again so that the interface lands in this picture, whatever target the world's drawing
    // left behind.
    frame_->bind();
    painter_->draw();
    redraw_ = false;
    drewLastFrame_ = true;
    ++framesDrawn_;
    engine.frameDrawn();
    // Captures and the screenshot are read after the painter is done, so they hold the world and
    // the interface together.
    if (captureWanted) fillCaptures(capture->take());
    if (!pendingShot_) return;
    shotResult_ = savePng(*pendingShot_);
    // Cleared so that one request writes one file.
    pendingShot_.reset();
}

void SdlDisplay::fillCaptures(const std::vector<std::shared_ptr<Texture>>& textures) const {
    // Each is read into its own pixels, whose storage a capture taken again reuses.
    for (const auto& texture : textures) {
        // The size is set first, so that the pixels read next match the texture's dimensions.
        texture->resize(frame_->width(), frame_->height());
        frame_->readPixels(texture->pixels);
    }
}

bool SdlDisplay::savePng(const std::string& path) const {
    auto pixels = frame_->readPixels();
    // The surface points into pixels without copying them, so pixels must outlive it. A row is
    // width * 4 bytes, one for each RGBA channel.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), frame_->width(), frame_->height(), 32,
                                                              frame_->width() * 4, SDL_PIXELFORMAT_RGBA32);
    bool ok = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) log_.error("cannot write the screenshot '" + excerpt(path) + "': " + SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return ok;
}

void SdlDisplay::present() {
    if (kind_ != Kind::Window) return;
    // After a swap the back buffer's content is undefined, so swapping without a new frame could
    // show anything; skipping it leaves the last picture standing.
    if (drewLastFrame_) {
        int drawableWidth = 0, drawableHeight = 0;
        SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
        frame_->showInWindow(drawableWidth, drawableHeight);
        windowContext_->swap();
    }
}

double SdlDisplay::waitForEvent(double seconds) {
    auto start = std::chrono::steady_clock::now();
    // Rounded up, so that a wait of 0.0004 s becomes 1 ms and not a zero that would make the
    // caller spin. Negative times count as zero.
    auto milliseconds = static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000));
    // Asked without an event to fill, SDL leaves the event in its queue for the next poll.
    if (kind_ == Kind::Window) SDL_WaitEventTimeout(nullptr, std::max(1, milliseconds));
    else std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    // The time is measured, not assumed: an event can end the wait early, and rounding or the
    // system can make it longer than asked.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace engine
