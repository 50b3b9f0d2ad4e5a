/*
 * Resizes the element in the late update: the modes led by one side change only the other side,
 * while the two parent modes also centre it in the parent's rectangle.
 */
#include "engine/ui/RatioFitter.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void RatioFitter::lateUpdate() {
    if (aspectRatio <= 0 || aspectMode == AspectMode::None) return;
    Transform& t = transform();
    Vec2 size = t.size();
    switch (aspectMode) {
        case AspectMode::WidthControlsHeight: t.setSize({size.x, size.x / aspectRatio}); return;
        case AspectMode::HeightControlsWidth: t.setSize({size.y * aspectRatio, size.y}); return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: break;
        case AspectMode::None: return;
    }
    GameObject* parent = gameObject().parent();
    auto area = parent ? UiLayout::localRect(*parent, engine().screen()) : std::nullopt;
    // Without a parent area of positive size the rectangle stays as it was, and the division by
    // the height below never meets zero.
    if (!area || area->width <= 0 || area->height <= 0) return;
    // The parent's width, or its height, decides: the one that keeps the rectangle inside it
    // (or, enveloping, the one that covers it).
    bool byWidth = (area->width / area->height < aspectRatio) == (aspectMode == AspectMode::FitInParent);
    // For a 400 by 300 parent and a ratio of 2, fitting gives 400 by 200 and enveloping 600 by
    // 300.
    Vec2 fitted = byWidth ? Vec2{area->width, area->width / aspectRatio} : Vec2{area->height * aspectRatio, area->height};
    t.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    t.setAnchoredPosition({0, 0});
    t.setSize(fitted);
}

}  // namespace engine
