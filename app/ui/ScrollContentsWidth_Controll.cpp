/*
 * Gives its own rectangle the width of its first active child late in each frame, and writes its
 * own height back unchanged.
 */
#include "app/ui/ScrollContentsWidth_Controll.h"

#include "engine/core/GameObject.h"

void ScrollContentsWidth_Controll::awake() { rt = &transform(); }

void ScrollContentsWidth_Controll::lateUpdate() {
    for (engine::GameObject* child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        engine::Vec2 own = rt->size();
        rt->setSize({child->transform().size().x, own.y});
        return;
    }
}
