#pragma once

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {

// Something the user interface draws; a raycast target takes touches inside its rectangle.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
};

}  // namespace engine
