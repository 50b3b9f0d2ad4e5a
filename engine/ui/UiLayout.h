#pragma once

#include <optional>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/core/Math.h"
#include "engine/platform/Forward.h"
#include "engine/ui/Forward.h"

namespace engine {

// Where user-interface elements are: each element's rectangle follows from its anchors in
// its parent's rectangle, its pivot, size, anchored position and scale, up to its canvas,
// which covers the screen.
namespace UiLayout {

// The nearest canvas at or above the object, or null.
Canvas* canvasOf(const GameObject& object);
// The element's rectangle in screen pixels; nothing when it is under no canvas.
std::optional<Rect> screenRect(const GameObject& element, const Screen& screen);
// The element's own rectangle in layout units, before its own scale (a canvas's covers the
// screen); nothing when it is under no canvas.
std::optional<Rect> localRect(const GameObject& element, const Screen& screen);
// The part of the screen its masks leave to the element (the intersection of the
// rectangles of the RectMasks at or above it); nothing when no mask is there.
std::optional<Rect> clipRect(const GameObject& element, const Screen& screen);
// The element's rectangle in screen pixels as far as its masks show it; nothing when it is
// under no canvas or wholly masked away.
std::optional<Rect> visibleRect(const GameObject& element, const Screen& screen);
// The size of the element's rectangle in layout units: its size where its anchors meet,
// what its anchors span in its parent and its size where they stretch; its size alone
// when it is under no canvas.
Vec2 rectSize(const GameObject& element, const Screen& screen);
// Sets the element's size so that its rectangle takes this size, its anchors as they are.
void setRectSize(GameObject& element, const Screen& screen, Vec2 size);
// Every active element under a canvas, in the order they are drawn: canvases by sorting
// order (then the active scene before the kept objects), each tree parent first.
std::vector<GameObject*> drawOrder(const Engine& engine);

}  // namespace UiLayout

}  // namespace engine
