/*
 * Gives its own rectangle the height of its first active child late in each frame.
 */
#include "app/ui/ScrollContentsHeight_Controll.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiLayout.h"

void ScrollContentsHeight_Controll::awake() { rt = &transform(); }

void ScrollContentsHeight_Controll::lateUpdate() {
    for (engine::GameObject* child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        const engine::Screen& screen = engine().screen();
        engine::GameObject& content = rt->gameObject();
        // The own width is read only to be written back unchanged, since the size is set as a
        // pair.
        engine::Vec2 own = engine::UiLayout::rectSize(content, screen);
        engine::UiLayout::setRectSize(content, screen, {own.x, engine::UiLayout::rectSize(*child, screen).y});
        // Later active children do not count.
        return;
    }
}
