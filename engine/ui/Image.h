#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// A picture of the user interface: a sprite (by its name among the app's pictures, or
// none for a plain rectangle) tinted by the colour; the colour's alpha fades it.
class Image : public Graphic {
public:
    std::string sprite;
};

}  // namespace engine
