#pragma once

#include "app/ui/CenterPositionBase.h"

// A centre-position adapter that moves and scales by s, and says so in the log.
class CenterPosition : public CenterPositionBase {
protected:
    void placed(float visibleHalfWidth, float s) override;
};
