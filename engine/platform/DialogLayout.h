#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/Forward.h"

namespace engine {

// Where a dialog's parts are on a screen of the given size, in screen pixels (origin at
// the bottom left): a panel in the middle with the title, the message and a row of
// buttons, all sized by the screen's short side. Drawing and presses both use it.
struct DialogLayout {
    Rect panel;
    Rect title;
    Rect message;
    std::vector<Rect> buttons;
    float unit = 1;  // pixels per layout unit of a 720-wide portrait screen

    static DialogLayout of(const NativeDialog& dialog, int screenWidth, int screenHeight);
    // The button under the point, or -1.
    int buttonAt(Vec2 point) const;
};

}  // namespace engine
