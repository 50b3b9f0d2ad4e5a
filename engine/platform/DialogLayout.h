#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/platform/Forward.h"

namespace engine {

class TextMeasure;

// Where a dialog's parts are on a screen of the given size, in screen pixels (origin at
// the bottom left), with its texts already broken into lines: a panel in the middle, its
// title and message wrapped inside it with even margins (the message's lines balanced),
// a clear gap, then the buttons, in a row when every caption fits on one line there, else
// one above the other; captions step down in size before that. Sizes follow the screen's
// short side. Drawing and presses both use it, with the same measure.
struct DialogLayout {
    Rect panel;
    Rect title;
    Rect message;
    std::vector<Rect> buttons;
    std::vector<std::string> titleLines;
    std::vector<std::string> messageLines;
    float unit = 1;  // pixels per layout unit of a 720-wide portrait screen
    float titleSize = 0;
    float messageSize = 0;
    float captionSize = 0;
    bool stacked = false;  // buttons one above the other

    static constexpr float kLeastWidth = 400;

    static DialogLayout of(const NativeDialog& dialog, int screenWidth, int screenHeight, const TextMeasure& measure);
    // The button under the point, or -1.
    int buttonAt(Vec2 point) const;
};

}  // namespace engine
