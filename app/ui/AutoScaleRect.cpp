/*
 * Fits the rectangle once at start; a later change of screen or camera needs another UpdateScale()
 * call.
 */
#include "app/ui/AutoScaleRect.h"

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"

void AutoScaleRect::start() {
    if (!targetCamera) targetCamera = engine::Camera::main(engine());
    UpdateScale();
}

void AutoScaleRect::UpdateScale() {
    const engine::Screen& screen = engine().screen();
    if (!targetCamera || screen.width() <= 0 || screen.height() <= 0) return;
    float size = targetCamera->orthographicSize;
    float aspect = targetCamera->aspect({static_cast<float>(screen.width()), static_cast<float>(screen.height())});
    // orthographicSize is half the visible height, hence the 2: size 4 at 16:9 gives about 1422 x
    // 800.
    transform().setSize({2 * size * aspect * 100, 2 * size * 100});
}
