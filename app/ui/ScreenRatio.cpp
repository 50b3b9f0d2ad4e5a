/*
 * Turns a screen's pixel size into its shape and two ratios: 1080 x 2400 gives portrait, a
 * longSide of 2.22 and a shortSide of 0.45.
 */
#include "app/ui/ScreenRatio.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"

ScreenRatio ScreenRatio::of(const engine::Engine& engine) {
    ScreenRatio r;
    int w = engine.screen().width(), h = engine.screen().height();
    // Leaves before a division by zero.
    if (w <= 0 || h <= 0) return r;
    r.known = true;
    r.portrait = w < h;
    r.longSide = static_cast<float>(std::max(w, h)) / static_cast<float>(std::min(w, h));
    r.shortSide = static_cast<float>(std::min(w, h)) / static_cast<float>(std::max(w, h));
    return r;
}
