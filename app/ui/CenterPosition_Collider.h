#pragma once

#include "app/ui/CenterPositionBase.h"

// A centre-position adapter that moves and scales by s, for an object with a collider.
class CenterPosition_Collider : public CenterPositionBase {};
