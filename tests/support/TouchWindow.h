#pragma once

#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/sdl/SdlDisplay.h"
#include "tests/support/EngineRig.h"
#include "tests/support/VirtualDisplay.h"

namespace testing_support {

// The real SDL window back-end in this process, on a virtual display of its own, for a rig's
// engine: a test pushes a touch screen's events into SDL's own queue (SDL_PushEvent), as the
// system's driver would, and each frame polls them through the display before the engine
// steps. Points are the engine's: screen pixels from the bottom left.
class TouchWindow {
public:
    explicit TouchWindow(EngineRig& rig, const std::string& spritesDir = "") : rig_(rig) {
        if (!xServer_.running()) return;
        setenv("DISPLAY", xServer_.name().c_str(), 1);
        display_ = engine::SdlDisplay::openWindow(rig.screen().width(), rig.screen().height(), rig.engine().log(), spritesDir);
        if (!display_) return;
        // What the window says of itself at first (shown, exposed, focus) is taken before a
        // test pushes anything.
        frames(3);
    }
    bool open() const { return display_ != nullptr; }
    engine::Vec2 screenSize() const {
        return {static_cast<float>(rig_.screen().width()), static_cast<float>(rig_.screen().height())};
    }
    // A share of the screen's width and height, from the bottom left.
    engine::Vec2 at(float x, float y) const { return {x * screenSize().x, y * screenSize().y}; }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            display_->pollEvents(rig_.engine(), rig_.screen());
            rig_.frames(1);
        }
    }

    // A finger event of the touch screen (SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP).
    void finger(Uint32 type, SDL_FingerID id, engine::Vec2 point, SDL_TouchID device = kDevice) {
        SDL_Event e{};
        e.tfinger.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = point.x / screenSize().x;
        e.tfinger.y = 1 - point.y / screenSize().y;
        e.tfinger.pressure = 1;
        push(e);
    }
    // A mouse event of the left button (SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
    // SDL_MOUSEMOTION with the button held), from the mouse `which`: SDL_TOUCH_MOUSEID for
    // those SDL makes of a touch.
    void mouse(Uint32 type, Uint32 which, engine::Vec2 point) {
        int windowWidth = 1, windowHeight = 1;
        SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &windowWidth, &windowHeight);
        int x = static_cast<int>(point.x * static_cast<float>(windowWidth) / screenSize().x);
        int y = static_cast<int>((screenSize().y - point.y) * static_cast<float>(windowHeight) / screenSize().y);
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    }
    // A touch as SDL gives it when it makes mouse events of touches: the mouse's move and
    // press just before the finger's down, the mouse's release just before its up.
    void touchWithMouse(Uint32 type, SDL_FingerID id, engine::Vec2 point) {
        if (type == SDL_FINGERDOWN) {
            mouse(SDL_MOUSEMOTION, SDL_TOUCH_MOUSEID, point);
            mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, point);
        } else if (type == SDL_FINGERMOTION) {
            mouse(SDL_MOUSEMOTION, SDL_TOUCH_MOUSEID, point);
        } else {
            mouse(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, point);
        }
        finger(type, id, point);
    }
    void focus(bool gained) { windowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST); }
    // An event of the window itself (SDL_WINDOWEVENT_EXPOSED, ...).
    void windowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        push(e);
    }
    engine::SdlDisplay& display() { return *display_; }

    static constexpr SDL_TouchID kDevice = 3;

private:
    static void push(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    EngineRig& rig_;
    VirtualDisplay xServer_;
    std::unique_ptr<engine::SdlDisplay> display_;
};

}  // namespace testing_support
