/*
 * Places the element by its portrait or landscape values at the start, and later only when update
 * finds that the screen's shape differs from the one apply last stored in wide_.
 */
#include "app/ui/OrientationLayout.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"

void OrientationLayout::start() { apply(); }

void OrientationLayout::update() {
    bool wide = engine().screen().width() >= engine().screen().height();
    // An empty wide_ means that nothing has been placed yet, so that case applies as well.
    if (!wide_ || *wide_ != wide) apply();
}

void OrientationLayout::apply() {
    bool wide = engine().screen().width() >= engine().screen().height();
    wide_ = wide;
    const Placement& p = wide ? landscape : portrait;
    engine::Transform& t = transform();
    t.setAnchors(p.anchor, p.anchor);
    t.setAnchoredPosition(p.position);
    t.setSize(p.size);
    t.setLocalScale({p.scale, p.scale, p.scale});
}
