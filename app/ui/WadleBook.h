#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// A wobble of a book's picture: a small turn to one side, then turning back and forth with
// a little bounce, without end; stopping puts it back at its rest position.
class WadleBook : public engine::Component {
public:
    engine::Vec3 currentPos{};
    bool isInitPos = false;

    void WadlePlay();
    void WadleStop();
};
