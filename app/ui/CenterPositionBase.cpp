/*
 * Records the object's offset from masterVec in awake(), before start() moves and scales it by the
 * visible half-width. The scale is multiplied in, so a second run would compound it.
 */
#include "app/ui/CenterPositionBase.h"

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"

void CenterPositionBase::awake() {
    engine::Vec3 p = transform().position();
    orijinVec = {masterVec.x - p.x, masterVec.y - p.y, p.z};
    if (!cam) cam = engine::Camera::main(engine());
}

void CenterPositionBase::start() {
    const engine::Screen& screen = engine().screen();
    if (!cam || screen.width() <= 0 || screen.height() <= 0) return;
    float a = cam->orthographicSize * static_cast<float>(screen.width()) / static_cast<float>(screen.height());
    float s = a / 7.11f;
    if (moves()) {
        engine::Vec3 p = transform().position();
        // With size 4 on a 4:3 screen, s is 0.75 and a point at (2, 2) goes to (1.5, 1.5).
        transform().setPosition({-a - s * orijinVec.x, cam->orthographicSize * s - s * orijinVec.y, p.z});
    }
    transform().setLocalScale(transform().localScale() * (s * scaleFactor()));
    placed(a, s);
}
