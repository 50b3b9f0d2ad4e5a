#pragma once

#include "app/ui/PulseEffect.h"

// A fade pulse on its element: the image's alpha from 0 to 1 and back. An element without
// an image pulses the alpha of its graphics instead.
class EffectYoYo : public PulseEffect {
public:
    EffectYoYo() : PulseEffect(0, 1) {}
};
