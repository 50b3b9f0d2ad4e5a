#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/world/Camera.h"

class Ar_Manager;

// Zooms the viewer's camera by pinching (and by the mouse wheel, as much as its sensitivity
// says): the field of view, or the orthographic size, goes smoothly towards a target kept
// between a minimum and a maximum. Its step runs after every frame's updates. The steady
// objects (the characters and the friend that a child taps) keep their place and size on
// the screen whatever the zoom: only the model comes nearer.
class Zoom_Controll : public engine::Component {
public:
    bool IgnoreGuiFingers = true;
    int RequiredFingerCount = 0;
    float WheelSensitivity = 0;
    engine::Ref<engine::Camera> Camera;
    float Target = 10;
    float Minimum = 10, Maximum = 60;
    float Dampening = 10;
    Ar_Manager* arManager = nullptr;
    std::vector<engine::Ref<engine::GameObject>> steady;

    float GetCurrent() const;
    void SetCurrent(float current);
    // Back to the view the screen opened with, over `seconds`; the target goes back too, so
    // that the zoom holds that view once the child has the model again.
    void ZoomBack(float seconds);

protected:
    void awake() override;
    void start() override;
    void lateUpdate() override;

private:
    engine::Camera* camera() const;
    void zoomStep();
    // The steady objects put back where the screen showed them at the first zoom.
    void keepSteady();

    struct Steady {
        engine::Ref<engine::GameObject> object;
        engine::Vec3 position;
        engine::Vec3 scale;
    };
    std::vector<Steady> steady_;
    float firstView_ = 0;
};
