#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenManager.h"
#include "engine/world/SpriteRenderer.h"

// A fade pulse of a picture in the world: its sprite renderer's alpha from 0 to 1 and
// back, without end, after a random delay of up to 0.3 s when isDelay. An object without a
// sprite renderer pulses the alpha of the renderers under it instead.
class EffectYoYo_Sprite : public engine::Component {
public:
    engine::TweenId boxID = 0;
    bool isDelay = true;
    engine::Ref<engine::SpriteRenderer> currentImg;

    bool IsDelay() const { return isDelay; }

    void ResetEffect(bool delay);
    void CancleTween();

protected:
    void awake() override;
};
