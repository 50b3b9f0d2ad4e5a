#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/ModelData.h"

namespace engine {

// A picture in the world at its object's place, facing +Z: `pixelsPerUnit` of its pixels
// make one world unit; tinted by its colour, blended over what lies behind, not shaded.
class SpriteRenderer : public Component {
public:
    std::shared_ptr<const ModelData::Image> sprite;
    Color color{1, 1, 1, 1};
    float pixelsPerUnit = 100;
};

}  // namespace engine
