#pragma once

#include "engine/core/Component.h"

namespace engine {

// Lays its active children out in a row, left to right in sibling order, `spacing` apart
// and centred on itself: a child's own anchored x is not used, its y is. Changing the
// sibling order moves the children at once, in the same frame.
class HorizontalLayoutGroup : public Component {
public:
    float spacing = 0;
};

}  // namespace engine
