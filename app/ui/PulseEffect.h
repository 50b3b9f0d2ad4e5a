#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"

// What the fade pulses with a count share: the fields, the start and the cancel; each kind
// says only which way its pulse fades first.
class PulseEffect : public engine::Component {
public:
    engine::TweenId boxID = 0;
    bool isDelay = true;
    engine::Ref<engine::Image> currentImg;

    bool IsDelay() const { return isDelay; }

    // Starts, or starts again, the pulse: yoyoCount pulses there and back (0 or less:
    // without end), after a random delay of up to 0.3 s when `delay`.
    void ResetEffect(bool delay, int yoyoCount);
    // Stops it and hides the element, opaque.
    void CancleTween();

protected:
    PulseEffect(float from, float to) : from_(from), to_(to) {}
    void awake() override;

private:
    float from_;
    float to_;
};
