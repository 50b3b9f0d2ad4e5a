#pragma once

#include "engine/core/Forward.h"

class BookState_Controller;

// One book item as the shelf places it: "Item_N" under its page, 300 x 390, with its
// "Book_Front" and every part the item binds by name (the cover, its title in a strip
// beneath, the state markers as a badge, the camera and 3D buttons and the delete button as
// pictures), the handlers on its buttons and the camera button's pulse. The shelf layout
// calls it once per book.
namespace BookItemLayout {

constexpr float kWidth = 300;
constexpr float kHeight = 390;

// `slot` (0 to 9) picks the cover and title; `itemNumber` (0 to 3) names the item.
BookState_Controller& build(engine::Scene& scene, engine::GameObject& page, int itemNumber, int slot);

}  // namespace BookItemLayout
