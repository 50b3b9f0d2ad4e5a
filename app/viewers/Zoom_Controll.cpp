/*
 * Eases the camera's view towards `Target` and then moves the steady objects to cancel the effect
 * on them. `start` records the first view and the objects' places, which everything later is
 * measured against. Each `lateUpdate` changes the view before `keepSteady` reads it; the other
 * order would leave the objects a frame behind. `GetCurrent` and `SetCurrent` hide whether the
 * view is an angle or an orthographic size.
 */
#include "app/viewers/Zoom_Controll.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/viewers/Ar_Manager.h"
#include "engine/core/Engine.h"
#include "engine/gestures/Gestures.h"
#include "engine/tween/TweenManager.h"

namespace {
// Half a degree in radians: a field of view's half angle.
constexpr float kHalfRadians = std::numbers::pi_v<float> / 360;
}  // namespace

void Zoom_Controll::awake() { arManager = Ar_Manager::find(engine()); }

engine::Camera* Zoom_Controll::camera() const { return Camera ? Camera.get() : engine::Camera::main(engine()); }

void Zoom_Controll::start() {
    // Without a camera `firstView_` stays 0, which turns off both `keepSteady` and `ZoomBack`.
    if (!camera()) return;
    // Starting from the present view avoids a jump. A view outside the range still drifts into it:
    // 70 eases down to a `Maximum` of 60.
    Target = GetCurrent();
    firstView_ = GetCurrent();
    for (auto& object : steady)
        if (object) steady_.push_back({object, object->transform().position(), object->transform().localScale()});
}

void Zoom_Controll::keepSteady() {
    engine::Camera* c = camera();
    if (!c || steady_.empty() || firstView_ <= 0) return;
    // How much of the world the screen shows now against the first view: a steady object
    // moves off the camera's axis and grows by as much, so it looks the same.
    float k = c->projection == engine::Camera3D::Projection::Orthographic
                  ? GetCurrent() / firstView_
                  : std::tan(GetCurrent() * kHalfRadians) / std::tan(firstView_ * kHalfRadians);
    engine::Vec3 eye = c->transform().position();
    engine::Vec3 forward = c->transform().rotation().rotate({0, 0, -1});
    // Works from the saved position and scale, not the present ones, so the factor does not pile
    // up frame after frame. Any other move of a steady object is therefore overwritten.
    for (const auto& s : steady_) {
        if (!s.object) continue;
        engine::Vec3 away = s.position - eye;
        // The distance along the camera's axis, which stays the same; only the sideways part is
        // scaled.
        float depth = away.x * forward.x + away.y * forward.y + away.z * forward.z;
        engine::Vec3 along = forward * depth;
        // Going from 60 degrees to 30, k is tan 15 / tan 30, about 0.46: an object 2 units off the
        // axis moves to about 0.93, at 0.46 of its size.
        s.object->transform().setPosition(eye + along + (away - along) * k);
        s.object->transform().setLocalScale(s.scale * k);
    }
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

void Zoom_Controll::ZoomBack(float seconds) {
    if (!camera() || firstView_ <= 0) return;
    // Set at once, so that if `zoomStep` runs during the tween it pulls towards the same view.
    Target = firstView_;
    engine::Ref<Zoom_Controll> self(this);
    engine().tweens().value(gameObject(), GetCurrent(), firstView_, seconds, [self](float view) {
        if (self) self->SetCurrent(view);
    });
}

void Zoom_Controll::lateUpdate() {
    zoomStep();
    // Whatever changed the view (a pinch, a reset), the steady objects keep their place.
    keepSteady();
}

void Zoom_Controll::zoomStep() {
    if ((arManager && !arManager->IsUserControll()) || !camera()) return;
    auto* gestures = engine().find<engine::Gestures>();
    if (!gestures) return;
    auto fingers = gestures->getFingers(IgnoreGuiFingers, RequiredFingerCount);
    // With the default range, a ratio of 0.5 takes 40 to 20, but 15 only to 10. `Minimum` must not
    // exceed `Maximum`, or the clamp is undefined.
    Target = std::clamp(Target * gestures->getPinchRatio(fingers, WheelSensitivity), Minimum, Maximum);
    // The exponential makes the easing independent of the frame rate: a `Dampening` of 10 covers
    // about 15% of the gap in 1/60 s, and two half frames cover as much as one whole.
    float factor = std::clamp(1.0f - std::exp(-Dampening * engine().time().deltaTime()), 0.0f, 1.0f);
    float current = GetCurrent();
    SetCurrent(current + (Target - current) * factor);
}
