/*
 * Follows a press on this object and decides at release whether it was a swipe. While the button
 * is held, followPress keeps fp where the object would be if it moved with the pointer; the object
 * itself is not moved here. judgeRelease then compares fp with the object's real place, lp, and
 * passes a direction to the shelf.
 */
#include "app/shelf/Swipe_Controll.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/world/Camera.h"

namespace {
constexpr const char* kPressTask = "Swipe_Press";
constexpr const char* kReleaseTask = "Swipe_Release";
}  // namespace

void Swipe_Controll::start() {
    if (auto* holder = engine().findWithTag("ObjectManager")) objectManager = holder->getComponent<ShelfHooks>();
    // A tenth of the camera's orthographic size: a size of 5 asks for more than 0.5 world units.
    if (auto* camera = engine::Camera::main(engine())) dragDistance = camera->orthographicSize * 10 / 100;
    else engine().log().warning("swipes: no main camera; the drag distance stays " + std::to_string(dragDistance));
    // Leaves the UI layer out, so that interface colliders do not hide the drop area from the
    // release ray.
    finalmask = engine::Layers::kEverything & ~engine::Layers::maskOf(engine::Layers::nameToLayer("UI"));
}

engine::Vec2 Swipe_Controll::screenSize() const {
    return {static_cast<float>(engine().screen().width()), static_cast<float>(engine().screen().height())};
}

void Swipe_Controll::onPointerDown() { startTask(kPressTask, followPress()); }

void Swipe_Controll::onPointerUp() { startTask(kReleaseTask, judgeRelease()); }

engine::Task Swipe_Controll::followPress() {
    engine::Camera* camera = engine::Camera::main(engine());
    if (!isDrag || !camera) co_return;
    engine::Vec3 position = transform().position();
    // The object's own depth is kept for every conversion, so the pointer is measured on the
    // object's plane.
    float depth = camera->worldToScreenPoint(position, screenSize()).z;
    auto pointerInWorld = [this, camera, depth] {
        engine::Vec2 p = engine().input().mousePosition();
        return camera->screenToWorldPoint({p.x, p.y, depth}, screenSize());
    };
    // Without the offset, pressing beside the object's centre would already count as movement.
    engine::Vec3 offset = position - pointerInWorld();
    // The flag stays the shelf's: a hold never switches swipes back on.
    while (engine().input().getMouseButton(0)) {
        fp = pointerInWorld() + offset;
        co_await engine::nextFrame();
    }
}

std::optional<SwipeState> Swipe_Controll::swipeOf(engine::Vec3 held, engine::Vec3 released, float distance) {
    // `held` is where the press had moved the detector's point to, `released` where it began.
    float dx = std::fabs(released.x - held.x);
    float dy = std::fabs(released.y - held.y);
    // With a distance of 1, held (3, 1) and released (0, 0) give dx 3 and dy 1, and since
    // released.x is the smaller, the swipe is Right. Equal components count as vertical.
    if (!(dx > distance || dy > distance)) return std::nullopt;
    if (dx > dy) return released.x < held.x ? SwipeState::Right : SwipeState::Left;
    return released.y < held.y ? SwipeState::Up : SwipeState::Down;
}

engine::Task Swipe_Controll::judgeRelease() {
    engine::Camera* camera = engine::Camera::main(engine());
    auto* world = engine().find<engine::Physics2D>();
    if (isDrag && camera && world) {
        auto ray = camera->screenPointToRay(engine().input().mousePosition(), screenSize());
        auto hit = world->getRayIntersection(ray, engine::Physics2D::kUnlimited, finalmask);
        if (hit && hit->collider->gameObject().compareTag("Drop_Area")) {
            lp = transform().position();
            auto swipe = swipeOf(fp, lp, dragDistance);
            if (swipe && objectManager) objectManager->SwipeControll(*swipe);
        }
    }
    // The co_await also makes this function a coroutine, which its Task return needs.
    co_await engine::nextFrame();
}
