#pragma once

#include <string>

// The app's buttons and markers as pictures: a bright face with a white sign on it, for a
// child to know without reading (back, home, camera, pause, play, stop, sound on and off,
// delete, done, help, save, close, the page arrows, turn back, 3D), the book items' state
// markers, and the hand that shows a child what to do. Each is written as OUT/NAME.png.
namespace Icons {

// Every picture, into the folder; false when one cannot be written.
bool drawAll(const std::string& out);

}  // namespace Icons
