#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {

// A picture of the user interface: a sprite (by its name among the app's pictures, or
// none for a plain rectangle) tinted by a colour.
class Image : public Component {
public:
    std::string sprite;
    Color color = Color::white();
};

}  // namespace engine
