#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {

// A text label of the user interface; with richText, <b>...</b> marks bold runs.
class Text : public Component {
public:
    std::string text;
    bool richText = true;
    int fontSize = 32;
    Color color = Color::black();
};

}  // namespace engine
