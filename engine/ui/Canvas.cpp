/*
 * Works out how many screen pixels one layout unit takes, by comparing the screen with a reference
 * resolution that may first be turned to the screen's orientation.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Screen.h"

namespace engine {

Vec2 Canvas::referenceFor(const Screen& screen) const {
    bool screenWide = screen.width() > screen.height();
    bool referenceWide = referenceResolution.x > referenceResolution.y;
    bool referenceTall = referenceResolution.x < referenceResolution.y;
    // A square screen counts as not wide, so it turns a wide reference but leaves a tall one; a
    // square reference never turns.
    if (turnsWithScreen && ((screenWide && referenceTall) || (!screenWide && referenceWide)))
        return {referenceResolution.y, referenceResolution.x};
    return referenceResolution;
}

float Canvas::scaleFactor(const Screen& screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    Vec2 reference = referenceFor(screen);
    float byWidth = static_cast<float>(screen.width()) / reference.x;
    float byHeight = static_cast<float>(screen.height()) / reference.y;
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(byWidth, byHeight);
    if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(byWidth, byHeight);
    // Blended in log space, so that halving one side and doubling the other cancel out.
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    float logWidth = std::log2(byWidth), logHeight = std::log2(byHeight);
    // With a 720 by 1280 reference, a 1440 by 1280 screen gives ratios 2 and 1; a match of 0.5
    // then yields 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace engine
