#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/world/Camera.h"

// What the centre-position adapters share: the world objects of a screen designed for a
// 16:9 view (half-size 7.11 x 4 world units) moved and scaled to the width the camera really
// shows. A point p of the design goes to the visible top-left corner plus s (p - the design's
// top-left corner), with s the visible half-width over 7.11; without a camera, or on a
// screen of no size, nothing moves.
class CenterPositionBase : public engine::Component {
public:
    engine::Vec3 orijinVec{};
    engine::Vec3 masterVec{-7.11f, 4, 0};
    engine::Ref<engine::Camera> cam;

protected:
    void awake() override;
    void start() override;
    // How much the scale grows besides s, and whether the element moves.
    virtual float scaleFactor() const { return 1; }
    virtual bool moves() const { return true; }
    virtual void placed(float /*visibleHalfWidth*/, float /*s*/) {}
};
