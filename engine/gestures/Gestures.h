#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/core/Math.h"

namespace engine {

// One finger on the screen (the mouse's left button on the desktop), from the frame it went
// down to the frame it went up.
struct Finger {
    int index = 0;
    Vec2 startScreenPosition;
    Vec2 screenPosition;
    Vec2 lastScreenPosition;  // where it was the frame before
    double age = 0;           // seconds since it went down
    bool startedOverGui = false;
    bool up = false;  // it went up this frame
    // Its whole movement since it went down, in screen pixels.
    Vec2 swipeScreenDelta() const { return screenPosition - startScreenPosition; }
};

// The touch-gesture layer: the fingers of this frame, the finger-swipe event, and the pinch
// ratio of a set of fingers, with the mouse wheel as a pinch on the desktop. A finger that
// goes up at most `swipeTime` seconds after it went down, having moved at least
// `swipeThreshold` pixels, is a swipe. Runs once a frame after the input is in.
class Gestures {
public:
    float swipeThreshold = 100;
    double swipeTime = 0.5;

    void process(Engine& engine);

    // Every finger of this frame, those that went up this frame too.
    const std::vector<Finger>& fingers() const { return fingers_; }
    // The fingers that are down, without those that began on a user-interface element when
    // asked; none unless there are exactly `requiredFingerCount` of them (0: any number).
    std::vector<const Finger*> getFingers(bool ignoreStartedOverGui, int requiredFingerCount = 0) const;
    // How much the view should widen: the fingers' spread last frame over their spread now
    // (1 without a pinch; fingers moving apart give less than 1), times e^(-s * w) for a
    // wheel turn of w notches this frame and a wheel sensitivity s.
    float getPinchRatio(const std::vector<const Finger*>& fingers, float wheelSensitivity = 0) const;

    using SwipeListener = std::function<void(const Finger&)>;
    using ListenerId = std::uint64_t;
    ListenerId onFingerSwipe(SwipeListener listener);
    void removeFingerSwipe(ListenerId id);

private:
    struct Listener {
        ListenerId id;
        SwipeListener hear;
    };
    void follow(Engine& engine);
    void reportSwipes();

    std::vector<Finger> fingers_;
    std::vector<Listener> listeners_;
    ListenerId nextListener_ = 1;
    float wheel_ = 0;
};

}  // namespace engine
