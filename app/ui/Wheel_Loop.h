#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// Turns its element round and round, one turn every wheel_speed seconds, from its start.
class Wheel_Loop : public engine::Component {
public:
    engine::Ref<engine::GameObject> currentRT;
    float wheel_speed = 6;

protected:
    void awake() override;
    void start() override;
};
