#pragma once

#include <functional>

#include "engine/core/Forward.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Forward.h"

// The fade pulse that the effects share: one tween at a time on an element, named by its
// id so that a new start or a cancel always reaches the one that runs, and nothing else.
namespace FadePulse {

struct Shape {
    float from = 0;  // the alpha each pulse leaves from, and where it ends
    float to = 1;
    int yoyoCount = 0;       // pulses (there and back); 0 or less: without end
    bool withDelay = false;  // begins after a random delay of up to 0.3 s
    bool hardBlink = false;  // the alpha is 0 or 1 only, switched at each leg's end
};

// A pulse of 0.3 s legs there and back from `from` to `to`, linear, repeated and delayed as
// the shape says, handing each step's alpha to `setAlpha`; its tween's id.
engine::TweenId pulse(engine::GameObject& on, float from, float to, const Shape& shape, std::function<void(float)> setAlpha);
// Starts a pulse on the element's image, or, without one and when allowed, on the alpha
// of every graphic under the element; the running tween's id, or 0 when nothing started.
engine::TweenId start(engine::GameObject& element, engine::Image* image, const Shape& shape, bool elementFallback);
// Stops the pulse `boxID` names; the element is left opaque (its image, or when allowed
// its graphics) and hidden. A pulse changes only the alpha, never an image's colour.
void cancel(engine::GameObject& element, engine::Image* image, engine::TweenId& boxID, bool elementFallback);

}  // namespace FadePulse
