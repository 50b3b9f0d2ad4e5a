#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// A small hand that sweeps to and fro over the model when the content opens, to show a
// child that a finger turns it. It goes at the first touch on the screen, or after a while.
class TurnHint : public engine::Component {
public:
    // One sweep there and back, how far it goes either side (layout units) and the longest
    // it stays.
    static constexpr double kSweepSeconds = 1.6;
    static constexpr float kReach = 110;
    static constexpr double kLongest = 10;

protected:
    void start() override;
    void update() override;

private:
    engine::Vec2 home_;
    double since_ = 0;
};
