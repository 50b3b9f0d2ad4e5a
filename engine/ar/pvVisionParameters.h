#pragma once

#include <vector>

#include "engine/ar/pvObjectPivotLink.h"

namespace engine {

// The tracking settings, filled in the scene: the page targets in the order the tracker
// numbers them, and how strongly poses are smoothed over frames.
struct pvVisionParameters {
    int MarkerType = 5;
    std::vector<pvObjectPivotLink> ObjectPivotLinks;
    bool RecursiveFilter = false;
    int FilterStrength = 1;
    // Frames are matched on a thread of their own while the screen keeps drawing, their
    // findings taken in a later frame; otherwise each frame waits for its own findings,
    // so that a run repeats frame for frame.
    bool TrackWhileDrawing = false;
};

}  // namespace engine
