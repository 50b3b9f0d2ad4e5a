#pragma once

#include "app/ui/CenterPositionBase.h"

// A centre-position adapter that stays where it is and scales by s a little more (1.1115).
class CenterPosition_Particle : public CenterPositionBase {
protected:
    float scaleFactor() const override { return 1.1115f; }
    bool moves() const override { return false; }
};
