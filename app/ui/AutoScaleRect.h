#pragma once

#include "engine/core/Component.h"
#include "engine/world/Camera.h"

// Sizes its rectangle to what the camera shows, at 100 pixels a world unit.
class AutoScaleRect : public engine::Component {
public:
    engine::Ref<engine::Camera> targetCamera;

    void UpdateScale();

protected:
    void start() override;
};
