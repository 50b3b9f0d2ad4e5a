#include "app/ui/ColliderSetSize.h"

void ColliderSetSize::start() {
    if (!box2d) box2d = getComponent<engine::BoxCollider2D>();
    if (!box2d) return;
    box2d->size = transform().size();
    box2d->offset = {0, 0};
}
