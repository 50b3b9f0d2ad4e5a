#pragma once

#include "engine/core/Component.h"

// Keeps the width of its rectangle that of its first active child's, whatever the anchors of
// either, after every frame's updates (a scroll view's content that grows with what it
// shows). With no active child it stays.
class ScrollContentsWidth_Controll : public engine::Component {
public:
    engine::Transform* rt = nullptr;

protected:
    void awake() override;
    void lateUpdate() override;
};
