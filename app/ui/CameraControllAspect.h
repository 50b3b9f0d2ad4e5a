#pragma once

#include "engine/core/Component.h"
#include "engine/world/Camera.h"

// Letterboxes or pillarboxes its camera to a picture of the aspect it is given (16:9 by
// default), so that nothing of the design is cut off on a screen of another shape.
class CameraControllAspect : public engine::Component {
public:
    float widthAspect = 16;
    float heightAspect = 9;
    engine::Ref<engine::Camera> camera;

protected:
    void start() override;
};
