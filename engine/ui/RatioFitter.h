#pragma once

#include "engine/core/Component.h"

namespace engine {

// Keeps its element's rectangle at an aspect ratio (width over height), after every frame's
// updates: by its width, by its height, inside its parent's rectangle or covering it.
class RatioFitter : public Component {
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;

protected:
    void lateUpdate() override;
};

}  // namespace engine
