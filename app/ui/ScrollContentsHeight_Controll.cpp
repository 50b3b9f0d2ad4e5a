#include "app/ui/ScrollContentsHeight_Controll.h"

#include "engine/core/GameObject.h"

void ScrollContentsHeight_Controll::awake() { rt = &transform(); }

void ScrollContentsHeight_Controll::lateUpdate() {
    for (engine::GameObject* child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        engine::Vec2 own = rt->size();
        rt->setSize({own.x, child->transform().size().y});
        return;
    }
}
