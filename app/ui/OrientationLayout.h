#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Places its element one way on an upright screen and another on a wide one (a square one
// counts as wide): its anchor point in the parent, position from it, size and scale. It
// places it as it starts and again whenever the screen turns, so a layout made for both
// shapes keeps every part where a child can reach it.
class OrientationLayout : public engine::Component {
public:
    struct Placement {
        engine::Vec2 anchor{0.5f, 0.5f};
        engine::Vec2 position{0, 0};
        engine::Vec2 size{0, 0};
        float scale = 1;
    };
    Placement portrait;
    Placement landscape;

    // Places the element for the screen as it is now.
    void apply();

protected:
    void start() override;
    void update() override;

private:
    std::optional<bool> wide_;
};
