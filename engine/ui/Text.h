#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// A text label of the user interface; with richText, <b>...</b> marks bold runs. Labels
// take no touches unless asked to.
class Text : public Graphic {
public:
    Text() {
        color = Color::black();
        raycastTarget = false;
    }
    std::string text;
    bool richText = true;
    int fontSize = 32;
};

}  // namespace engine
