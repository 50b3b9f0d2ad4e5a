/*
 * Fits once, at start; a box2d already set is used before the object's own collider.
 */
#include "app/ui/ColliderSetSize.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiLayout.h"

void ColliderSetSize::start() {
    if (!box2d) box2d = getComponent<engine::BoxCollider2D>();
    if (!box2d) return;
    box2d->size = engine::UiLayout::rectSize(gameObject(), engine().screen());
    box2d->offset = {0, 0};
}
