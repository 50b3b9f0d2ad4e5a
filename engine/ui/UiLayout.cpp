/*
 * Works out rectangles on demand and keeps no results between calls. A recursive walk climbs to
 * the outermost canvas, then comes back down, resolving anchors in the parent's layout space and
 * composing a mapping to pixels at every level. The screen, local and size queries all rest on
 * that walk, and clipping repeats it for each enabled mask at or above the element. Draw order is
 * separate: it gathers the outermost canvases, sorts them and flattens their active trees.
 */
#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectMask.h"

namespace engine::UiLayout {

namespace {

// Maps a point of an element's own layout space to screen pixels: p * scale + offset.
struct Mapping {
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};
    Vec2 apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
};

struct Placed {
    Rect local;  // in the element's layout space
    Mapping toScreen;
};

// Where a child of a row lies: its centre's x from the row's centre.
std::optional<float> placeInRow(const GameObject& child) {
    const GameObject* parent = child.parent();
    const auto* row = parent ? parent->getComponent<HorizontalLayoutGroup>() : nullptr;
    if (!row) return std::nullopt;
    float total = 0, before = 0;
    int count = 0;
    for (const GameObject* sibling : parent->children()) {
        // Inactive siblings take neither width nor spacing, so the rest of the row closes up.
        if (!sibling->activeSelf()) continue;
        if (sibling == &child) before = total + (count ? row->spacing : 0);
        total += (count ? row->spacing : 0) + sibling->transform().size().x;
        ++count;
    }
    // Widths 10, 20 and 30 with spacing 5 total 70; the second child has 15 before it, so its
    // centre is 15 + 10 - 35 = -10.
    return before + child.transform().size().x / 2 - total / 2;
}

Rect childRect(const Transform& t, const Rect& parent) {
    Vec2 size = t.size();
    Vec2 pivot = t.pivot();
    Vec2 pos = t.anchoredPosition();
    // A child of a row: its pivot sits where the row puts its centre.
    if (auto x = placeInRow(t.gameObject())) pos.x = *x - size.x * (0.5f - pivot.x);
    // Where the anchors meet, the parent's terms cancel and the width is the size. Anchors 0 and 1
    // in a parent 200 wide, with size -20, pivot 0.5 and position 0, give 10 to 190, a width of
    // 180.
    float minX = parent.x + t.anchorMin().x * parent.width + pos.x - size.x * pivot.x;
    float minY = parent.y + t.anchorMin().y * parent.height + pos.y - size.y * pivot.y;
    float maxX = parent.x + t.anchorMax().x * parent.width + pos.x + size.x * (1 - pivot.x);
    float maxY = parent.y + t.anchorMax().y * parent.height + pos.y + size.y * (1 - pivot.y);
    return {minX, minY, maxX - minX, maxY - minY};
}

std::optional<Placed> placeFromCanvas(const GameObject& object, const Screen& screen) {
    // Only a canvas with no canvas above it starts the layout; a nested one is placed like an
    // ordinary element.
    if (auto* canvas = object.getComponent<Canvas>(); canvas && !(object.parent() && canvasOf(*object.parent()))) {
        float s = canvas->scaleFactor(screen);
        Rect local{0, 0, static_cast<float>(screen.width()) / s, static_cast<float>(screen.height()) / s};
        return Placed{local, {{s, s}, {0, 0}}};
    }
    if (!object.parent()) return std::nullopt;
    auto parent = placeFromCanvas(*object.parent(), screen);
    if (!parent) return std::nullopt;
    const Transform& t = object.transform();
    Rect local = childRect(t, parent->local);
    // The element's scale acts about its pivot.
    Vec2 pivotPoint{local.x + t.pivot().x * local.width, local.y + t.pivot().y * local.height};
    Vec3 s = t.localScale();
    // Scaling about the pivot must leave the pivot where it is: at 50 with scale 2 the offset is
    // -50, so 50 stays 50 and 60 becomes 70.
    Mapping own{{s.x, s.y}, {pivotPoint.x * (1 - s.x), pivotPoint.y * (1 - s.y)}};
    // The element's own mapping applies first, then its parent's. Scale lives only in the mapping,
    // so children are laid out in the unscaled rectangle.
    Mapping combined{{parent->toScreen.scale.x * own.scale.x, parent->toScreen.scale.y * own.scale.y}, parent->toScreen.apply(own.offset)};
    return Placed{local, combined};
}

void collect(GameObject& object, std::vector<GameObject*>& out) {
    // An inactive object cuts off its whole subtree.
    if (!object.activeInHierarchy()) return;
    out.push_back(&object);
    for (GameObject* child : object.children()) collect(*child, out);
}

}  // namespace

Canvas* canvasOf(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* canvas = o->getComponent<Canvas>()) return canvas;
    return nullptr;
}

std::optional<Rect> screenRect(const GameObject& element, const Screen& screen) {
    auto placed = placeFromCanvas(element, screen);
    if (!placed) return std::nullopt;
    Vec2 a = placed->toScreen.apply({placed->local.x, placed->local.y});
    Vec2 b = placed->toScreen.apply({placed->local.x + placed->local.width, placed->local.y + placed->local.height});
    // A negative scale swaps the corners, so the smaller coordinate becomes the origin and the
    // size stays positive.
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

namespace {
std::optional<Rect> intersection(const Rect& a, const Rect& b) {
    float left = std::max(a.x, b.x), right = std::min(a.x + a.width, b.x + b.width);
    float bottom = std::max(a.y, b.y), top = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that merely touch share no area and count as apart.
    if (right <= left || top <= bottom) return std::nullopt;
    return Rect{left, bottom, right - left, top - bottom};
}
}  // namespace

std::optional<Rect> clipRect(const GameObject& element, const Screen& screen) {
    std::optional<Rect> clip;
    for (const GameObject* o = &element; o; o = o->parent()) {
        auto* mask = o->getComponent<RectMask>();
        if (!mask || !mask->enabled()) continue;
        auto rect = screenRect(*o, screen);
        if (!rect) continue;
        if (!clip) {
            clip = *rect;
            continue;
        }
        // Masks within masks leave what all of them show: maybe nothing, an empty rectangle.
        auto both = intersection(*clip, *rect);
        // The empty rectangle must stay a value, since no value means no mask. Every further
        // intersection with it is empty too.
        clip = both ? *both : Rect{rect->x, rect->y, 0, 0};
    }
    return clip;
}

std::optional<Rect> visibleRect(const GameObject& element, const Screen& screen) {
    auto rect = screenRect(element, screen);
    if (!rect) return std::nullopt;
    auto clip = clipRect(element, screen);
    return clip ? intersection(*rect, *clip) : rect;
}

std::optional<Rect> localRect(const GameObject& element, const Screen& screen) {
    auto placed = placeFromCanvas(element, screen);
    if (!placed) return std::nullopt;
    return placed->local;
}

Vec2 rectSize(const GameObject& element, const Screen& screen) {
    auto rect = localRect(element, screen);
    return rect ? Vec2{rect->width, rect->height} : element.transform().size();
}

void setRectSize(GameObject& element, const Screen& screen, Vec2 size) {
    Transform& t = element.transform();
    // What the anchors span does not depend on the size. A rectangle of 180 with size -20 spans
    // 200, so asking for 150 sets -50.
    Vec2 spanned = rectSize(element, screen) - t.size();
    t.setSize(size - spanned);
}

std::vector<GameObject*> drawOrder(const Engine& engine) {
    std::vector<std::pair<Canvas*, GameObject*>> roots;
    engine.forEachActiveObject([&](GameObject& object) {
        auto* canvas = object.getComponent<Canvas>();
        // Nested canvases are left out here because collecting their root's tree already reaches
        // them; listing them would draw them twice.
        if (canvas && canvas->isActiveAndEnabled() && !(object.parent() && canvasOf(*object.parent()))) roots.emplace_back(canvas, &object);
        return false;
    });
    // The sort must be stable: canvases of equal sorting order keep the order in which they were
    // visited.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const auto& a, const auto& b) { return a.first->sortingOrder < b.first->sortingOrder; });
    std::vector<GameObject*> order;
    for (auto& [canvas, root] : roots) collect(*root, order);
    return order;
}

}  // namespace engine::UiLayout
