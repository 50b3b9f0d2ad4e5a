#pragma once

#include "engine/core/Forward.h"

// The quantities the screen-ratio adapters share, from the screen's size in pixels. A screen
// of no size (a window made small to nothing) has no ratio: `known` is false and the
// adapters leave everything as it is.
struct ScreenRatio {
    static constexpr float kDesignAspect = 16.0f / 9.0f;
    static constexpr float kDesignHalfWidth = 7.11f;
    static constexpr float kDesignHalfHeight = 4.0f;

    bool known = false;
    bool portrait = false;
    float longSide = 1;   // max / min, at least 1
    float shortSide = 1;  // min / max, at most 1

    static ScreenRatio of(const engine::Engine& engine);
    // Screens longer than 2:1.
    bool tall() const { return known && shortSide < 0.5f; }
};
