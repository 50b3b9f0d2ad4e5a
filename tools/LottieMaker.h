#pragma once

// Vector animations (Lottie) for the demo content and for the tests: the friend, with or
// without its markers, and with what publishers' animations carry (a text layer, an image
// that is a file beside the animation).
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace LottieMaker {

struct Extras {
    bool markers = true;  // "idle_1" and "play_1"
    std::string text;     // a text layer saying it, when not empty
    // An image beside the animation ("images/face.png": its folder and name), drawn over
    // the body at `imageSize` pixels a side, when not empty.
    std::string image;
    int imageSize = 64;
};

// A small friend: a round body of the colour with eyes and a smile, 200 pixels a side, two
// seconds at 30 frames a second. "idle_1" (the first second) has it breathe; "play_1" (the
// second) has it jump and spin.
nlohmann::ordered_json friendAnimation(glm::vec4 colour, const Extras& extras = {});

}  // namespace LottieMaker
