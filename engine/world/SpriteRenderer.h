#pragma once

#include <functional>
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/ModelData.h"

namespace engine {

// A picture in the world at its object's place, facing +Z: `pixelsPerUnit` of its pixels
// make one world unit (or it is `size` world units, when that is set, whatever its pixels);
// tinted by its colour, blended over what lies behind, not shaded. A picture that can be
// drawn at any size (a vector animation) is told, before each drawing, the size in screen
// pixels that it takes there (the largest any camera sees), so that it is drawn as sharp
// as it is seen.
class SpriteRenderer : public Component {
public:
    std::shared_ptr<const ModelData::Image> sprite;
    Color color{1, 1, 1, 1};
    float pixelsPerUnit = 100;
    Vec2 size{0, 0};
    std::function<void(Vec2 pixels)> onScreenSize;
};

}  // namespace engine
