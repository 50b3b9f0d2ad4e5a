#pragma once

#include <optional>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Canvas;
class Engine;
class GameObject;
class Screen;

// A rectangle in screen pixels; the origin is the bottom-left corner and y goes up.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
};

// Where user-interface elements are: each element's rectangle follows from its anchors in
// its parent's rectangle, its pivot, size, anchored position and scale, up to its canvas,
// which covers the screen.
namespace UiLayout {

// The nearest canvas at or above the object, or null.
Canvas* canvasOf(const GameObject& object);
// The element's rectangle in screen pixels; nothing when it is under no canvas.
std::optional<Rect> screenRect(const GameObject& element, const Screen& screen);
// Every active element under a canvas, in the order they are drawn: canvases by sorting
// order (then the active scene before the kept objects), each tree parent first.
std::vector<GameObject*> drawOrder(const Engine& engine);

}  // namespace UiLayout

}  // namespace engine
