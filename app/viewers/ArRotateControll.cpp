/*
 * Turns touch or mouse input into the steps of a drag and leaves the turning itself to the
 * subclass's Moved. Down sets isDown and the starting point only when the pointer's ray hits the
 * touch area, and the subclasses ignore Moved while isDown is false. lateUpdate drives all of
 * this, and two fingers set TwoTouchState, which turns the next single-finger move into a new
 * Down.
 */
#include "app/viewers/ArRotateControll.h"

#include "app/viewers/Ar_Manager.h"
#include "engine/core/Engine.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformKind.h"
#include "engine/platform/Screen.h"
#include "engine/world/Camera.h"

void ArRotateControll::awake() { arManager = Ar_Manager::find(engine()); }

void ArRotateControll::start() {
    position = com_position = {};
    first_position = transform().position();
    first_rotation = transform().rotation();
}

bool ArRotateControll::overTouchArea() const {
    engine::Camera* camera = engine::Camera::main(engine());
    auto* world = engine().find<engine::Physics2D>();
    if (!camera || !world) return false;
    const engine::Input& input = engine().input();
    // A finger goes before the mouse. Down chooses in the same way, so the point it stores is the
    // one tested here.
    engine::Vec2 at = input.touchCount() > 0 ? input.touch(0).position : input.mousePosition();
    engine::Vec2 screen{static_cast<float>(engine().screen().width()), static_cast<float>(engine().screen().height())};
    auto hit = world->getRayIntersection(camera->screenPointToRay(at, screen));
    return hit && hit->collider->gameObject().compareTag("Contents_Touch");
}

void ArRotateControll::RayCastFn(const std::function<void()>& action) {
    if (overTouchArea() && action) action();
}

// The hit test uses the pointer's present place; the given point is only handed on to the action.
void ArRotateControll::RayCastFn(const std::function<void(engine::Vec2)>& action, engine::Vec2 point) {
    if (overTouchArea() && action) action(point);
}

void ArRotateControll::Down() {
    RayCastFn([this] {
        isDown = true;
        first_position = transform().position();
        first_rotation = transform().rotation();
        const engine::Input& input = engine().input();
        position = input.touchCount() > 0 ? input.touch(0).position : input.mousePosition();
    });
}

void ArRotateControll::Up() { isDown = false; }

void ArRotateControll::lateUpdate() {
    // The manager's lock holds back only a subclass that answers false to
    // turnsWithoutUserControll; without a manager there is no lock.
    if (!turnsWithoutUserControll() && arManager && !arManager->IsUserControll()) return;
    const engine::Input& input = engine().input();
    if (input.touchCount() > 1) {
        TwoTouchState = true;
        return;
    }
    if (input.touchCount() == 1) {
        const engine::Touch& touch = input.touch(0);
        switch (touch.phase) {
            case engine::TouchPhase::Began: Down(); break;
            case engine::TouchPhase::Moved:
                if (TwoTouchState) {
                    // The finger left after a pinch may be far from the stored position. Over the
                    // touch area, Down takes its place as the new start, so the distance between
                    // is not applied as a turn.
                    TwoTouchState = false;
                    Down();
                } else {
                    Moved(touch.position);
                }
                break;
            case engine::TouchPhase::Ended: isDown = false; break;
            case engine::TouchPhase::Stationary:
            case engine::TouchPhase::Canceled: break;
        }
    }
    // The mouse on its own, in the desktop editor only.
    if (engine().platform() != engine::PlatformKind::Editor) return;
    if (input.getMouseButtonDown(0)) Down();
    else if (input.getMouseButton(0)) Moved(input.mousePosition());
    else if (input.getMouseButtonUp(0)) isDown = false;
}
