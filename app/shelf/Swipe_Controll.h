#pragma once

#include <cstdint>
#include <optional>

#include "app/content/ShelfHooks.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Turns a drag that starts on this object's collider and ends over the "Drop_Area" into a
// swipe for the shelf, measured in world units through the main camera. It holds the
// shelf's swipe-allowed flag: while that is off, presses are not followed and releases do
// nothing.
class Swipe_Controll : public engine::Component {
public:
    std::uint32_t finalmask = 0;
    ShelfHooks* objectManager = nullptr;
    bool isDrag = false;
    float dragDistance = 0;
    engine::Vec3 fp;
    engine::Vec3 lp;

    bool IsDrag() const { return isDrag; }
    void SetIsDrag(bool allowed) { isDrag = allowed; }

    // The swipe a drag from fp to lp makes, when its larger component is beyond the
    // distance: horizontal only when dx is strictly the larger; none otherwise.
    static std::optional<SwipeState> swipeOf(engine::Vec3 fp, engine::Vec3 lp, float dragDistance);

protected:
    void start() override;
    void onPointerDown() override;
    void onPointerUp() override;

private:
    engine::Task followPress();
    engine::Task judgeRelease();
    engine::Vec2 screenSize() const;
};
