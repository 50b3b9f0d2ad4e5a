#pragma once

#include "app/ui/PulseEffect.h"

// The camera button's fade pulse: as EffectYoYo, but starting opaque and fading out first
// (alpha 1 to 0 and back), so that after its count it ends at full alpha.
class EffectYoYo_Camera : public PulseEffect {
public:
    EffectYoYo_Camera() : PulseEffect(1, 0) {}
};
