#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/platform/Forward.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
// How a scaled canvas meets a screen of another shape: a blend of matching its width and
// its height, the reference resolution wholly inside the screen (Expand), or the screen
// wholly inside the reference resolution (Shrink).
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// The root of a user-interface tree. With ScaleWithScreenSize the layout is made for the
// reference resolution and scaled to the screen as its match mode says; canvases with a higher sorting order draw above the others.
class Canvas : public Component {
public:
    Vec2 referenceResolution{720, 1280};
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;
    // The reference resolution turns with the screen: its longer side goes along the
    // screen's longer side, so a portrait design keeps its size on a landscape screen (and
    // the layout's anchors place it there).
    bool turnsWithScreen = false;

    // Screen pixels per layout unit.
    float scaleFactor(const Screen& screen) const;
    // The reference resolution as it meets this screen: turned when it turns with it.
    Vec2 referenceFor(const Screen& screen) const;
};

}  // namespace engine
