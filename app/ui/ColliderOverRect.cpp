/*
 * Compares the screen's size with the last one fitted to on each update, and refits only when it
 * differs. Moving the element or the object alone does not trigger a refit.
 */
#include "app/ui/ColliderOverRect.h"

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/ui/UiLayout.h"
#include "engine/world/Camera.h"

void ColliderOverRect::start() { fit(); }

void ColliderOverRect::update() {
    std::pair<int, int> size{engine().screen().width(), engine().screen().height()};
    if (size != fittedTo_) fit();
}

void ColliderOverRect::fit() {
    const engine::Screen& screen = engine().screen();
    // Noted before the checks below, so a fit that stops there is next tried when the screen's
    // size changes.
    fittedTo_ = {screen.width(), screen.height()};
    auto* collider = getComponent<engine::BoxCollider2D>();
    engine::Camera* camera = engine::Camera::main(engine());
    auto rect = element ? engine::UiLayout::screenRect(*element, screen) : std::nullopt;
    if (!collider || !camera || !rect) return;
    engine::Vec2 size{static_cast<float>(screen.width()), static_cast<float>(screen.height())};
    engine::Vec3 here = transform().position();
    // Both corners are projected back at the object's own depth, so the rectangle lands on its
    // plane.
    float depth = camera->worldToScreenPoint(here, size).z;
    engine::Vec3 low = camera->screenToWorldPoint({rect->x, rect->y, depth}, size);
    engine::Vec3 high = camera->screenToWorldPoint({rect->x + rect->width, rect->y + rect->height, depth}, size);
    // The collider's size and offset are in the object's own units.
    engine::Vec3 scale = transform().lossyScale();
    // A world width of 6 under a scale of 2 gives a size of 3; the scale must not be zero.
    collider->size = {(high.x - low.x) / scale.x, (high.y - low.y) / scale.y};
    collider->offset = {((low.x + high.x) / 2 - here.x) / scale.x, ((low.y + high.y) / 2 - here.y) / scale.y};
}
