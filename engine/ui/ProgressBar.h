#pragma once

#include <algorithm>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

// A bar that fills from the left as its value goes from 0 to 1.
class ProgressBar : public Component {
public:
    float value() const { return value_; }
    void setValue(float v) { value_ = std::clamp(v, 0.0f, 1.0f); }
    Color fillColor{0.2f, 0.6f, 1.0f, 1.0f};
    Color backColor{0.85f, 0.85f, 0.85f, 1.0f};

private:
    float value_ = 0;
};

}  // namespace engine
