#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Screen.h"

namespace engine {

float Canvas::scaleFactor(const Screen& screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.0f;
    float byWidth = static_cast<float>(screen.width()) / referenceResolution.x;
    float byHeight = static_cast<float>(screen.height()) / referenceResolution.y;
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(byWidth, byHeight);
    if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(byWidth, byHeight);
    // Blended in log space, so that halving one side and doubling the other cancel out.
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float logWidth = std::log2(byWidth), logHeight = std::log2(byHeight);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace engine
