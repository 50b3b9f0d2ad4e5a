#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"

// A hard blink of its element's image: the alpha is 0 or 1 and switches at the end of each
// 0.3 s leg, without end and without delay. An element without an image does not blink.
class EffectYoYo_Blink : public engine::Component {
public:
    engine::TweenId boxID = 0;
    engine::Ref<engine::Image> currentImg;

    void ResetEffect();
    void CancleTween();

protected:
    void awake() override;
};
