#pragma once

#include "app/ui/CenterPositionBase.h"

// A centre-position adapter that moves, and scales by s a little more (1.1115), as a sprite's picture needs.
class CenterPosition_Sprite : public CenterPositionBase {
protected:
    float scaleFactor() const override { return 1.1115f; }
};
