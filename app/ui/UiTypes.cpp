/*
 * Registers OrientationLayout under its name with six vector fields, the anchor, position and size
 * of each placement.
 */
#include "app/ui/UiTypes.h"

#include <functional>

#include "app/ui/OrientationLayout.h"
#include "engine/core/ComponentTypes.h"

void registerUiTypes(engine::ComponentTypes& types) {
    using Layout = OrientationLayout;
    // Builds a setter from two member pointers: the first picks the placement, the second the
    // field in it. With portrait and size, the function returned writes l.portrait.size.
    auto set = [](OrientationLayout::Placement Layout::*placement, engine::Vec2 OrientationLayout::Placement::*value) {
        return std::function<void(Layout&, engine::Vec2)>([placement, value](Layout& l, engine::Vec2 v) { (l.*placement).*value = v; });
    };
    types.add<Layout>("OrientationLayout")
        .field("portraitAnchor", set(&Layout::portrait, &Layout::Placement::anchor))
        .field("portraitPosition", set(&Layout::portrait, &Layout::Placement::position))
        .field("portraitSize", set(&Layout::portrait, &Layout::Placement::size))
        .field("landscapeAnchor", set(&Layout::landscape, &Layout::Placement::anchor))
        .field("landscapePosition", set(&Layout::landscape, &Layout::Placement::position))
        .field("landscapeSize", set(&Layout::landscape, &Layout::Placement::size));
}
