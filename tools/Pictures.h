#pragma once

#include <string>

#include "tools/Sketch.h"

// The pictures that show a child what to do, with no words needed: a finger on a book to
// put it in the tablet ("help_download"), a hand holding the open book before the tablet's
// camera ("help_camera"), a finger on the 3D button and the model turning ("help_3d"), a
// hand sliding the books aside ("help_swipe"); the loading screen's rocket ("loading_art")
// and the start screen's title art ("title_art"). Each is written as OUT/NAME.png.
namespace Pictures {

bool drawAll(const std::string& out);

// A hand whose first finger points at `tip`, the hand lying towards `from` (degrees,
// clockwise from the right), `size` pixels long, outlined.
void pointingHand(Sketch& s, Sketch::Point tip, float from, float size);

}  // namespace Pictures
