#pragma once

#include <string>

#include "engine/core/Forward.h"
#include "engine/core/Math.h"

// What the two video screens share: where the video of the page in hand is, how the frame
// that holds the picture follows the screen's shape, and the move back to the camera.
namespace VideoScreen {

enum class orient { Vertical = 1, Horizontal = 2 };

// The file played when the screen is opened on its own, without an app manager.
constexpr const char* kStandAloneVideo = "wesk_step1_01_01_2M.mp4";
// Shown, with the back button, when a video cannot be played.
constexpr const char* kCannotPlay = "영상을 재생할 수 없습니다.";

// The book folder of the book in hand and the video's file name in it: the app manager's
// `partNum` and `currentVideoName`, or the stand-alone video's when there is no manager.
std::string folder(engine::Engine& engine);
std::string fileName();
// "file://" + folder + "/" + file, as it stands: no escaping, so spaces and Korean letters
// pass as they are.
std::string fileAddress(engine::Engine& engine);

// A portrait screen scales the picture's frame by width / height; any other keeps it whole.
orient orientOf(int width, int height);
float frameScale(int width, int height);

// The back button's place against a rectangle of this size: 20 in from its left edge and
// `down` below its top, from the rectangle's centre.
engine::Vec2 backButtonPlace(engine::Vec2 rectSize, float down);

// Back to the camera through the loading scene; false without an app manager.
bool backToCamera();

}  // namespace VideoScreen
