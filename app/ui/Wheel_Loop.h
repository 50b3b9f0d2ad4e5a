#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// Turns its element round and round from its start, to (360 + 2 qz) degrees about z every
// wheel_speed seconds, qz being its rotation's z part: one whole turn for an unturned one.
class Wheel_Loop : public engine::Component {
public:
    engine::Ref<engine::GameObject> currentRT;
    float wheel_speed = 6;

protected:
    void awake() override;
    void start() override;
};
