/*
 * Sets the camera's viewport once at start, from the screen's aspect over the wanted one.
 */
#include "app/ui/CameraControllAspect.h"

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"

void CameraControllAspect::start() {
    if (!camera) camera = getComponent<engine::Camera>();
    const engine::Screen& screen = engine().screen();
    if (!camera || screen.width() <= 0 || screen.height() <= 0 || widthAspect <= 0 || heightAspect <= 0) return;
    float q = (static_cast<float>(screen.width()) / static_cast<float>(screen.height())) / (widthAspect / heightAspect);
    // At 16:9, a 4:3 screen gives q = 0.75: full width, 0.75 of the height, starting at 0.125.
    if (q < 1) camera->viewport = {0, (1 - q) / 2, 1, q};
    else camera->viewport = {(1 - 1 / q) / 2, 0, 1 / q, 1};
}
