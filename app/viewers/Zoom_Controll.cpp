#include "app/viewers/Zoom_Controll.h"

#include <algorithm>
#include <cmath>

#include "app/viewers/Ar_Manager.h"
#include "engine/core/Engine.h"
#include "engine/gestures/Gestures.h"

void Zoom_Controll::awake() { arManager = Ar_Manager::find(engine()); }

engine::Camera* Zoom_Controll::camera() const { return Camera ? Camera.get() : engine::Camera::main(engine()); }

void Zoom_Controll::start() {
    if (camera()) Target = GetCurrent();
}

float Zoom_Controll::GetCurrent() const {
    engine::Camera* c = camera();
    if (!c) return 0;
    return c->projection == engine::Camera3D::Projection::Orthographic ? c->orthographicSize : c->fieldOfView;
}

void Zoom_Controll::SetCurrent(float current) {
    engine::Camera* c = camera();
    if (!c) return;
    if (c->projection == engine::Camera3D::Projection::Orthographic) c->orthographicSize = current;
    else c->fieldOfView = current;
}

void Zoom_Controll::lateUpdate() {
    if ((arManager && !arManager->IsUserControll()) || !camera()) return;
    auto* gestures = engine().find<engine::Gestures>();
    if (!gestures) return;
    auto fingers = gestures->getFingers(IgnoreGuiFingers, RequiredFingerCount);
    Target = std::clamp(Target * gestures->getPinchRatio(fingers, WheelSensitivity), Minimum, Maximum);
    float factor = std::clamp(1.0f - std::exp(-Dampening * engine().time().deltaTime()), 0.0f, 1.0f);
    float current = GetCurrent();
    SetCurrent(current + (Target - current) * factor);
}
