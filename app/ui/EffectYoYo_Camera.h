#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"

// The camera button's fade pulse: as EffectYoYo, but starting opaque and fading out first
// (alpha 1 to 0 and back), so that after its count it ends at full alpha.
class EffectYoYo_Camera : public engine::Component {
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
