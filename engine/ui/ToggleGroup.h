#pragma once

#include "engine/core/Component.h"

namespace engine {

// On a parent of toggles: switching one of them on switches the others off.
class ToggleGroup : public Component {};

}  // namespace engine
