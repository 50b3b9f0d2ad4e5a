#pragma once

#include "engine/core/Component.h"

namespace engine {

// Its element's rectangle is a window onto its children: what they draw outside it is not
// drawn, and they take no touches there.
class RectMask : public Component {};

}  // namespace engine
