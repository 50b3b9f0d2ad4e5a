/*
 * Turns SDL finger events into pointer and finger actions of the input, and decides whether the
 * mouse may act as the pointer. down_ holds the fingers being followed and mouseHeld_ the mouse's
 * claim; freeId and takesMouseButton consult both, so id 0 has one holder at a time. A press has
 * to be accepted before its moves and release count.
 */
#include "engine/sdl/SdlTouches.h"

#include <SDL_events.h>
#include <SDL_touch.h>

#include <algorithm>

namespace engine {

namespace {

// A normalised coordinate from outside, kept on the window.
float onWindow(float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; }

}  // namespace

void SdlTouches::finger(const SDL_TouchFingerEvent& event, Input& input, Vec2 screenSize) {
    // Touches SDL makes of the mouse are the mouse, which comes in as itself.
    if (event.touchId == SDL_MOUSE_TOUCHID) return;
    // SDL measures y from the top, the input from the bottom: 0.25 on a screen 1000 high becomes
    // 750.
    Vec2 at{onWindow(event.x) * screenSize.x, (1 - onWindow(event.y)) * screenSize.y};
    Down* known = find(event);
    switch (event.type) {
        case SDL_FINGERDOWN:
            // A finger down again without its up (the up was lost) starts afresh as itself.
            if (!known) {
                if (down_.size() >= kMostFingers) return;
                down_.push_back({event.touchId, event.fingerId, freeId(), at});
                known = &down_.back();
            }
            known->at = at;
            queue(input, known->id, PointerAction::Down, at);
            break;
        case SDL_FINGERMOTION:
            if (!known) return;
            known->at = at;
            queue(input, known->id, PointerAction::Move, at);
            break;
        case SDL_FINGERUP:
            if (!known) return;
            queue(input, known->id, PointerAction::Up, at);
            // Erased after queue has used the id, since known points into down_.
            down_.erase(down_.begin() + (known - down_.data()));
            break;
        default: break;
    }
}

void SdlTouches::cancelAll(Input& input) {
    for (const Down& d : down_) queue(input, d.id, PointerAction::Cancel, d.at);
    down_.clear();
}

bool SdlTouches::takesMouseButton(std::uint32_t which, bool down) {
    if (which == SDL_TOUCH_MOUSEID) return false;
    if (down) {
        if (fingerIsPointer()) return false;
        mouseHeld_ = true;
        return true;
    }
    if (!mouseHeld_) return false;
    // The claim ends at the release, so a second release is refused.
    mouseHeld_ = false;
    return true;
}

bool SdlTouches::takesMouseMotion(std::uint32_t which) const { return which != SDL_TOUCH_MOUSEID && mouseHeld_; }

SdlTouches::Down* SdlTouches::find(const SDL_TouchFingerEvent& event) {
    for (Down& d : down_)
        if (d.device == event.touchId && d.finger == event.fingerId) return &d;
    return nullptr;
}

int SdlTouches::freeId() const {
    // With the mouse holding the pointer the search starts at 1; fingers 0 and 2 down give 1.
    for (int id = mouseHeld_ ? 1 : 0;; ++id)
        if (std::none_of(down_.begin(), down_.end(), [id](const Down& d) { return d.id == id; })) return id;
}

bool SdlTouches::fingerIsPointer() const {
    return std::any_of(down_.begin(), down_.end(), [](const Down& d) { return d.id == 0; });
}

void SdlTouches::queue(Input& input, int id, PointerAction action, Vec2 at) {
    if (id == 0) input.queuePointer(action, at);
    else input.queueFinger(id, action, at);
}

}  // namespace engine
