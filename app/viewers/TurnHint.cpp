/*
 * Moves the hand along a sine path timed from start(), and switches its object off at a touch or
 * after kLongest seconds.
 */
#include "app/viewers/TurnHint.h"

#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"

void TurnHint::start() {
    // Each frame's position is worked out from this point, so no error builds up.
    home_ = transform().anchoredPosition();
    since_ = engine().time().time();
}

void TurnHint::update() {
    const engine::Input& input = engine().input();
    bool touched = input.getMouseButtonDown(0) || (input.touchCount() > 0 && input.touch(0).phase == engine::TouchPhase::Began);
    double shown = engine().time().time() - since_;
    if (touched || shown > kLongest) {
        gameObject().setActive(false);
        return;
    }
    // Sideways as a finger turns the model, dipping at each end as if it pressed there.
    auto phase = static_cast<float>(2 * std::numbers::pi * shown / kSweepSeconds);
    // At 0.4 s, a quarter of the 1.6 s sweep, the sine is 1 and x is home + 110; at 1.2 s it is
    // home - 110.
    transform().setAnchoredPosition({home_.x + kReach * std::sin(phase), home_.y - 12 * std::fabs(std::cos(phase))});
}
