#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/platform/Forward.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// The root of a user-interface tree. With ScaleWithScreenSize the layout is made for the
// reference resolution and scaled to the screen, matching its width (0), its height (1) or
// a blend of the two; canvases with a higher sorting order draw above the others.
class Canvas : public Component {
public:
    Vec2 referenceResolution{720, 1280};
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Screen pixels per layout unit.
    float scaleFactor(const Screen& screen) const;
};

}  // namespace engine
