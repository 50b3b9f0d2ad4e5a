/*
 * Builds a Lottie animation as JSON and returns it: a round face on a 200 by 200 canvas, 60 frames
 * at 30 a second. The face squashes softly in the first half, then jumps and turns once in the
 * second. Optional extras put a caption and an image in front of it and name the two halves with
 * markers. Helper lambdas wrap plain values as still or keyframed properties, and the layer
 * templates receive the still one as an argument because it is local to friendAnimation.
 */
#include "tools/LottieMaker.h"

#include <vector>

namespace LottieMaker {

namespace {
using json = nlohmann::ordered_json;

// A layer's transform that holds it still, centred on the animation.
template <class Still>
json centred(Still still) {
    // Position (100, 100) is the middle of the 200 by 200 canvas. Opacity and scale are
    // percentages, so 100 leaves the layer as it is.
    return {{"o", still(100)}, {"a", still({0, 0, 0})}, {"r", still(0)}, {"p", still({100, 100, 0})}, {"s", still({100, 100, 100})}};
}

// A text layer of one line, dark on the friend, in the Korean font.
template <class Still>
json textLayer(const std::string& text, Still still) {
    // The "f" name must equal the "fName" in the animation's font list, which is added under the
    // same condition as this layer. In Lottie, "j" 2 centres the line on the layer's position.
    json document = {{"s", 28}, {"f", "NanumGothic"}, {"t", text}, {"j", 2}, {"tr", 0}, {"lh", 34}, {"ls", 0}, {"fc", {0.1, 0.1, 0.15}}};
    return {{"ddd", 0},
            {"ind", 3},
            {"ty", 5},
            {"nm", "caption"},
            {"sr", 1},
            {"ao", 0},
            {"ip", 0},
            {"op", 60},
            {"st", 0},
            {"bm", 0},
            {"ks", centred(still)},
            {"t",
             {{"d", {{"k", {{{"s", document}, {"t", 0}}}}}},
              {"p", json::object()},
              {"m", {{"g", 1}, {"a", still({0, 0})}}},
              {"a", json::array()}}}};
}

// The image asset drawn whole, centred on the friend.
template <class Still>
json imageLayer(int size, Still still) {
    json transform = centred(still);
    // Moves the anchor from the image's corner to its middle, so that the middle lands on the
    // canvas centre: size 64 gives 32. Integer division drops the half of an odd size.
    transform["a"] = still({size / 2, size / 2, 0});
    // "refId" must match the "id" of the asset that friendAnimation adds, or the layer has no
    // image to draw.
    return {{"ddd", 0}, {"ind", 2}, {"ty", 2}, {"nm", "image"}, {"refId", "image_0"}, {"sr", 1}, {"ao", 0},
            {"ip", 0},  {"op", 60}, {"st", 0}, {"bm", 0},       {"ks", transform}};
}
}  // namespace

nlohmann::ordered_json friendAnimation(glm::vec4 colour, const Extras& extras) {
    // Ordered: the animation reader wants each object's "ty" before the rest of it.
    auto still = [](json value) { return json{{"a", 0}, {"k", value}}; };
    // Turns pairs of frame and value into a keyframed property; the frames must be in rising
    // order.
    auto keys = [](const std::vector<std::pair<int, json>>& frames) {
        json list = json::array();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            json key = {{"t", frames[i].first}, {"s", frames[i].second}};
            if (i + 1 < frames.size()) {
                // The handles ease each step, slow at its start and end. They describe the way to
                // the next key, so the last key has none.
                key["i"] = {{"x", {0.5}}, {"y", {1}}};
                key["o"] = {{"x", {0.5}}, {"y", {0}}};
            }
            list.push_back(key);
        }
        return json{{"a", 1}, {"k", list}};
    };
    // Positions count from the middle of the face, since the layer's anchor is 0. The fill takes
    // red, green and blue but not the colour's alpha. For the mouth, the dark ellipse spans y 15
    // to 29 and the body-coloured cover 12 to 24, which leaves a crescent about 5 deep.
    auto ellipse = [&](float x, float y, float w, float h, glm::vec4 c) {
        return json{
            {"ty", "gr"},
            {"it",
             {{{"ty", "el"}, {"p", still({x, y})}, {"s", still({w, h})}},
              {{"ty", "fl"}, {"c", still({c.r, c.g, c.b, 1})}, {"o", still(100)}},
              {{"ty", "tr"}, {"p", still({0, 0})}, {"a", still({0, 0})}, {"s", still({100, 100})}, {"r", still(0)}, {"o", still(100)}}}}};
    };
    glm::vec4 white(1, 1, 1, 1), ink(0.15f, 0.15f, 0.2f, 1);
    // The first shape is drawn on top: pupils over the whites, the mouth's cover over the
    // mouth (a smile), all over the body.
    json shapes = {ellipse(-20, -14, 12, 14, ink),  ellipse(24, -14, 12, 14, ink),  ellipse(-22, -18, 26, 30, white),
                   ellipse(22, -18, 26, 30, white), ellipse(0, 18, 40, 12, colour), ellipse(0, 22, 40, 14, ink),
                   ellipse(0, 0, 130, 130, colour)};
    // Every property is back at its starting look by frame 29 and again at 59, so either half can
    // repeat without a jump; the turn ends at 360, which looks like 0. In the jump, y goes from
    // 110 up to 72 at frame 42 and back. The squash at frame 15 is 106 wide by 94 high.
    json layer = {
        {"ddd", 0},
        {"ind", 1},
        {"ty", 4},
        {"nm", "friend"},
        {"sr", 1},
        {"ao", 0},
        {"ip", 0},
        {"op", 60},
        {"st", 0},
        {"bm", 0},
        {"ks",
         {{"o", still(100)},
          {"a", still({0, 0, 0})},
          {"r", keys({{0, {0}}, {30, {0}}, {45, {180}}, {59, {360}}})},
          {"p", keys({{0, {100, 110, 0}}, {30, {100, 110, 0}}, {42, {100, 72, 0}}, {59, {100, 110, 0}}})},
          {"s", keys({{0, {100, 100, 100}}, {15, {106, 94, 100}}, {29, {100, 100, 100}}, {30, {100, 100, 100}}, {59, {100, 100, 100}}})}}},
        {"shapes", shapes}};
    json layers = json::array();
    json assets = json::array();
    // Layers in front come first: the text, then the image, over the body.
    if (!extras.text.empty()) layers.push_back(textLayer(extras.text, still));
    if (!extras.image.empty()) {
        // Lottie keeps folder and file apart, and the folder keeps its slash: "a/b/pic.png" gives
        // "a/b/" and "pic.png". A path without a slash gives an empty folder.
        auto slash = extras.image.rfind('/');
        std::string folder = slash == std::string::npos ? "" : extras.image.substr(0, slash + 1);
        std::string file = slash == std::string::npos ? extras.image : extras.image.substr(slash + 1);
        // The single size serves as width and height, so the image is treated as square. "e" 0
        // says that it is a file beside the animation, not embedded data.
        assets.push_back({{"id", "image_0"}, {"w", extras.imageSize}, {"h", extras.imageSize}, {"u", folder}, {"p", file}, {"e", 0}});
        layers.push_back(imageLayer(extras.imageSize, still));
    }
    layers.push_back(layer);
    json animation = {{"v", "5.5.2"}, {"fr", 30},       {"ip", 0},  {"op", 60},         {"w", 200},
                      {"h", 200},     {"nm", "friend"}, {"ddd", 0}, {"assets", assets}, {"layers", layers}};
    if (!extras.text.empty())
        animation["fonts"] = {{"list", {{{"fName", "NanumGothic"}, {"fFamily", "NanumGothic"}, {"fStyle", "Regular"}, {"ascent", 75}}}}};
    // Each marker gives a start frame and a length: 0 to 29 and 30 to 59, the halves the keyframes
    // above are built on. Move them together.
    if (extras.markers) animation["markers"] = {{{"tm", 0}, {"cm", "idle_1"}, {"dr", 29}}, {{"tm", 30}, {"cm", "play_1"}, {"dr", 29}}};
    return animation;
}

}  // namespace LottieMaker
