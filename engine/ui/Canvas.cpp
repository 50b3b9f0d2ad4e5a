#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Screen.h"

namespace engine {

float Canvas::scaleFactor(const Screen& screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.0f;
    // Blended in log space, so that halving one side and doubling the other cancel out.
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float byWidth = std::log2(static_cast<float>(screen.width()) / referenceResolution.x);
    float byHeight = std::log2(static_cast<float>(screen.height()) / referenceResolution.y);
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

}  // namespace engine
