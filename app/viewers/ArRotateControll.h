#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Ar_Manager;

// What the two turning controls of the 3D viewer share: a drag that starts only on the
// touch area (a 2D collider tagged "Contents_Touch") and follows one finger, restarting where
// the finger is after two fingers were down, so the end of a pinch does not turn the model.
// Their input step runs after every frame's updates.
class ArRotateControll : public engine::Component {
public:
    float xSpeed = 120, ySpeed = 120;
    float minClamp, maxClamp;
    engine::Vec2 position{};
    engine::Vec2 com_position{};
    engine::Vec3 first_position{};
    engine::Quat first_rotation{};
    Ar_Manager* arManager = nullptr;
    bool isDown = false;
    bool TwoTouchState = false;

    // Runs the action when the pointer is over the touch area.
    void RayCastFn(const std::function<void()>& action);
    void RayCastFn(const std::function<void(engine::Vec2)>& action, engine::Vec2 point);
    void Down();
    virtual void Moved(engine::Vec2 touchPosition) = 0;
    void Up();

protected:
    ArRotateControll(float minimum, float maximum) : minClamp(minimum), maxClamp(maximum) {}
    void awake() override;
    void start() override;
    void lateUpdate() override;
    // Whether the step runs while the user may not turn and zoom.
    virtual bool turnsWithoutUserControll() const = 0;

private:
    bool overTouchArea() const;
};
