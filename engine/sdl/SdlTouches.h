#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/Input.h"

struct SDL_TouchFingerEvent;

namespace engine {

// A touch screen's fingers as the engine's, and who holds the pointer. Each finger down (by
// its device and id) is a finger of the input until it goes up, with the smallest id that
// is free: 0 is the pointer (the mouse's left button too), taken only when the mouse does
// not hold it; the others are touches only. Positions come normalised to the window and go
// in as screen pixels from the bottom left. SDL also makes mouse events of touches (their `which`
// is SDL_TOUCH_MOUSEID, the press sent just before the finger's own down); they are never
// taken, so a touch is seen once, and while a finger is the pointer the mouse's own
// presses are not taken either.
class SdlTouches {
public:
    // Fingers beyond two hands' at once are not followed.
    static constexpr std::size_t kMostFingers = 10;

    // A finger event (SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP) into the input, for a
    // screen of this size in pixels.
    void finger(const SDL_TouchFingerEvent& event, Input& input, Vec2 screenSize);
    // Every finger ends without a release (the window lost its focus, so their ups may
    // never come).
    void cancelAll(Input& input);
    // Whether the mouse's left button, going down or up, is the pointer's; it holds the
    // pointer from an accepted press to its release.
    bool takesMouseButton(std::uint32_t which, bool down);
    // Whether a move of the mouse with its left button down moves the pointer.
    bool takesMouseMotion(std::uint32_t which) const;

private:
    struct Down {
        std::int64_t device;  // SDL_TouchID
        std::int64_t finger;  // SDL_FingerID
        int id;
        Vec2 at;  // where it was last
    };
    Down* find(const SDL_TouchFingerEvent& event);
    int freeId() const;
    bool fingerIsPointer() const;
    static void queue(Input& input, int id, PointerAction action, Vec2 at);

    std::vector<Down> down_;
    bool mouseHeld_ = false;
};

}  // namespace engine
