#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

// Something the user interface draws; a raycast target takes touches inside its rectangle.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
};

}  // namespace engine
