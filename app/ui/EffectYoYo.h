#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"

// A fade pulse on its element: the image's alpha from 0 to 1 and back, yoyoCount times (0 or
// less: without end), after a random delay of up to 0.3 s when isDelay. An element
// without an image pulses the alpha of its graphics instead.
class EffectYoYo : public engine::Component {
public:
    engine::TweenId boxID = 0;
    bool isDelay = true;
    engine::Ref<engine::Image> currentImg;

    bool IsDelay() const { return isDelay; }
    void setIsDelay(bool value) { isDelay = value; }

    void ResetEffect(bool delay, int yoyoCount);
    void CancleTween();

protected:
    void awake() override;
};
