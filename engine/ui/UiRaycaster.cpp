/*
 * Tests a screen point against the masked rectangles of active elements in draw order, then
 * reverses the hits so that the last drawn comes first.
 */
#include "engine/ui/UiRaycaster.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"

namespace engine::UiRaycaster {

std::vector<GameObject*> raycastAll(const Engine& engine, Vec2 screenPoint) {
    const Screen& screen = engine.screen();
    std::vector<GameObject*> hits;
    for (GameObject* element : UiLayout::drawOrder(engine)) {
        auto* graphic = element->getComponent<Graphic>();
        // An element passed over here blocks nothing beneath it, and its children are still tested
        // by themselves.
        if (!graphic || !graphic->raycastTarget || !graphic->isActiveAndEnabled()) continue;
        auto rect = UiLayout::visibleRect(*element, screen);
        if (rect && rect->contains(screenPoint)) hits.push_back(element);
    }
    std::reverse(hits.begin(), hits.end());
    return hits;
}

}  // namespace engine::UiRaycaster
