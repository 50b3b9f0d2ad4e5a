// nura-content OUT [BOOK]: makes the demo content of each book (or of one book, 1 to 10) as
// a content folder OUT/qel_sub1_bookNN that nura-pack makes a bundle of: "tree.json", the
// content's object tree, "files/model.glb", a model of the book's subject made of coloured
// shapes, and "files/friend.lottie", a small friend that plays when tapped.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/ModelMaker.h"

namespace fs = std::filesystem;
using ModelMaker::Part;
using ModelMaker::turn;

namespace {

glm::vec4 rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

std::vector<Part> space() {
    return {{"Planet", ModelMaker::sphere(1.5f, 48, 24), rgb(70, 110, 220)},
            {"Ring", ModelMaker::ring(1.9f, 2.6f), rgb(255, 220, 90), {0, 0, 0}, turn(20, 0, 15)},
            {"Moon", ModelMaker::sphere(0.45f), rgb(230, 230, 235), {2.6f, 1.4f, 0.5f}},
            {"Star", ModelMaker::sphere(0.2f, 12, 6), rgb(255, 250, 160), {-2.4f, 1.9f, -0.5f}}};
}

std::vector<Part> dinosaur() {
    std::vector<Part> parts = {
        {"Body", ModelMaker::sphere(1, 40, 20), rgb(110, 190, 80), {0, 0.3f, 0}, {}, {1.9f, 1.1f, 1.0f}},
        {"Neck", ModelMaker::cylinder(0.45f, 0.3f, 1.4f), rgb(110, 190, 80), {1.6f, 1.1f, 0}, turn(0, 0, -35)},
        {"Head", ModelMaker::sphere(0.5f), rgb(120, 200, 90), {2.1f, 1.8f, 0}, {}, {1.3f, 0.9f, 0.9f}},
        {"Tail", ModelMaker::cylinder(0.5f, 0, 2.2f), rgb(110, 190, 80), {-2.6f, 0.2f, 0}, turn(0, 0, 80)},
        {"Eye", ModelMaker::sphere(0.09f, 12, 6), rgb(30, 30, 30), {2.5f, 1.95f, 0.3f}},
    };
    for (int leg = 0; leg < 4; ++leg)
        parts.push_back({"Leg" + std::to_string(leg), ModelMaker::cylinder(0.28f, 0.25f, 1.1f), rgb(90, 160, 70),
                         {leg < 2 ? 0.9f : -0.9f, -0.8f, leg % 2 ? 0.5f : -0.5f}});
    for (int spike = 0; spike < 5; ++spike)
        parts.push_back({"Spike" + std::to_string(spike), ModelMaker::cylinder(0.22f, 0, 0.5f), rgb(250, 140, 40),
                         {-1.2f + 0.6f * static_cast<float>(spike), 1.45f - 0.05f * std::abs(static_cast<float>(spike) - 2), 0}});
    return parts;
}

std::vector<Part> sea() {
    return {{"Body", ModelMaker::sphere(1, 40, 20), rgb(250, 150, 50), {}, {}, {1.9f, 1.1f, 0.7f}},
            {"Tail", ModelMaker::cylinder(0.9f, 0, 1.2f), rgb(250, 110, 40), {-2.2f, 0, 0}, turn(0, 0, -90), {1, 1, 0.3f}},
            {"Fin", ModelMaker::cylinder(0.5f, 0, 0.9f), rgb(250, 110, 40), {0, 1.1f, 0}, turn(0, 0, 20), {1, 1, 0.3f}},
            {"Stripe", ModelMaker::cylinder(1.02f, 1.02f, 0.3f), rgb(255, 255, 255), {0.4f, 0, 0}, turn(0, 0, 90), {1, 1, 0.7f}},
            {"Eye", ModelMaker::sphere(0.2f, 16, 8), rgb(255, 255, 255), {1.3f, 0.3f, 0.5f}},
            {"Pupil", ModelMaker::sphere(0.1f, 12, 6), rgb(20, 20, 40), {1.42f, 0.32f, 0.62f}},
            {"Bubble", ModelMaker::sphere(0.18f, 16, 8), rgb(180, 230, 255), {2.3f, 1.2f, 0}},
            {"Bubble2", ModelMaker::sphere(0.12f, 16, 8), rgb(180, 230, 255), {2.6f, 1.8f, 0}}};
}

std::vector<Part> insect() {
    // A ladybird seen from a little above: its shell half an ellipsoid's height over the legs.
    const glm::vec3 shell(1.5f, 0.8f, 1.1f);
    const float lift = 0.2f;
    std::vector<Part> parts = {
        {"Shell", ModelMaker::sphere(1, 40, 20), rgb(220, 40, 40), {0, lift, 0}, {}, shell},
        {"Head", ModelMaker::sphere(0.55f), rgb(30, 30, 30), {1.5f, lift, 0}},
    };
    const float spots[][2] = {{-0.6f, 0.45f}, {0.3f, 0.55f}, {-0.2f, -0.5f}, {0.6f, -0.35f}, {-0.95f, -0.15f}, {0.5f, 0.0f}};
    for (int i = 0; i < 6; ++i) {
        float x = spots[i][0], z = spots[i][1];
        float y = lift + shell.y * std::sqrt(std::max(0.0f, 1 - (x * x) / (shell.x * shell.x) - (z * z) / (shell.z * shell.z)));
        parts.push_back({"Spot" + std::to_string(i), ModelMaker::sphere(0.2f, 16, 8), rgb(30, 30, 30), {x, y - 0.05f, z}, {}, {1, 0.5f, 1}});
    }
    for (int leg = 0; leg < 6; ++leg) {
        bool near = leg % 2 == 1;
        // Each foot out from the body, away from the middle.
        parts.push_back({"Leg" + std::to_string(leg), ModelMaker::cylinder(0.06f, 0.06f, 0.9f), rgb(30, 30, 30),
                         {-0.7f + 0.7f * static_cast<float>(leg / 2), -0.35f, near ? 0.95f : -0.95f}, turn(near ? -40.0f : 40.0f, 0, 0)});
    }
    return parts;
}

std::vector<Part> weather() {
    std::vector<Part> parts = {{"Sun", ModelMaker::sphere(0.9f), rgb(255, 210, 60), {1.5f, 1.6f, -0.8f}}};
    const float puffs[][3] = {{-0.8f, 0.4f, 0.8f}, {0, 0.7f, 1.0f}, {0.9f, 0.4f, 0.75f}, {0.1f, 0.1f, 0.8f}};
    for (int i = 0; i < 4; ++i)
        parts.push_back({"Cloud" + std::to_string(i), ModelMaker::sphere(puffs[i][2]), rgb(250, 250, 255), {puffs[i][0], puffs[i][1], 0.4f}});
    for (int drop = 0; drop < 5; ++drop)
        parts.push_back({"Drop" + std::to_string(drop), ModelMaker::sphere(0.14f, 16, 8), rgb(60, 140, 240),
                         {-1.2f + 0.6f * static_cast<float>(drop), -1.0f - 0.35f * static_cast<float>(drop % 2), 0.5f}, {}, {1, 1.6f, 1}});
    return parts;
}

std::vector<Part> plant() {
    std::vector<Part> parts = {
        {"Pot", ModelMaker::cylinder(0.7f, 0.9f, 1.0f), rgb(190, 110, 60), {0, -1.9f, 0}},
        {"Stem", ModelMaker::cylinder(0.1f, 0.1f, 2.6f), rgb(70, 160, 70), {0, -0.2f, 0}},
        {"Leaf", ModelMaker::sphere(0.5f), rgb(80, 180, 80), {0.55f, -0.6f, 0}, turn(0, 0, 30), {1.2f, 0.3f, 0.5f}},
        {"Leaf2", ModelMaker::sphere(0.5f), rgb(80, 180, 80), {-0.55f, -0.2f, 0}, turn(0, 0, -30), {1.2f, 0.3f, 0.5f}},
        {"Centre", ModelMaker::sphere(0.4f), rgb(250, 210, 60), {0, 1.3f, 0.1f}},
    };
    for (int petal = 0; petal < 8; ++petal) {
        float a = static_cast<float>(petal) * 45.0f;
        float r = glm::radians(a);
        parts.push_back({"Petal" + std::to_string(petal), ModelMaker::sphere(0.35f), rgb(250, 120, 170),
                         {0.7f * std::cos(r), 1.3f + 0.7f * std::sin(r), 0}, turn(0, 0, a), {1.3f, 0.7f, 0.35f}});
    }
    return parts;
}

std::vector<Part> body() {
    glm::vec4 skin = rgb(250, 200, 170), shirt = rgb(250, 130, 130), trousers = rgb(80, 110, 200);
    return {{"Head", ModelMaker::sphere(0.6f), skin, {0, 1.7f, 0}},
            {"Body", ModelMaker::cylinder(0.6f, 0.5f, 1.5f), shirt, {0, 0.4f, 0}},
            {"ArmL", ModelMaker::cylinder(0.16f, 0.16f, 1.3f), skin, {0.85f, 0.5f, 0}, turn(0, 0, 25)},
            {"ArmR", ModelMaker::cylinder(0.16f, 0.16f, 1.3f), skin, {-0.85f, 0.5f, 0}, turn(0, 0, -25)},
            {"LegL", ModelMaker::cylinder(0.22f, 0.2f, 1.4f), trousers, {0.3f, -1.0f, 0}},
            {"LegR", ModelMaker::cylinder(0.22f, 0.2f, 1.4f), trousers, {-0.3f, -1.0f, 0}},
            {"Heart", ModelMaker::sphere(0.22f, 16, 8), rgb(220, 30, 60), {0.2f, 0.7f, 0.55f}},
            {"EyeL", ModelMaker::sphere(0.07f, 12, 6), rgb(30, 30, 30), {0.2f, 1.8f, 0.55f}},
            {"EyeR", ModelMaker::sphere(0.07f, 12, 6), rgb(30, 30, 30), {-0.2f, 1.8f, 0.55f}}};
}

std::vector<Part> lightAndSound() {
    return {{"Bulb", ModelMaker::sphere(0.9f), rgb(255, 230, 90), {-1.2f, 0.9f, 0}},
            {"Base", ModelMaker::cylinder(0.45f, 0.45f, 0.6f), rgb(170, 170, 180), {-1.2f, -0.2f, 0}},
            {"Speaker", ModelMaker::box({1.4f, 1.8f, 1.0f}), rgb(170, 110, 220), {1.3f, -0.1f, 0}},
            {"Cone", ModelMaker::cylinder(0.55f, 0.2f, 0.3f), rgb(60, 40, 80), {1.3f, 0.2f, 0.55f}, turn(90, 0, 0)},
            {"Wave", ModelMaker::ring(0.9f, 1.05f), rgb(255, 220, 80), {1.3f, 0.2f, 0.9f}, turn(90, 0, 0)}};
}

std::vector<Part> robot() {
    glm::vec4 metal = rgb(160, 170, 185);
    return {{"Body", ModelMaker::box({1.6f, 1.6f, 1.0f}), metal, {0, 0, 0}},
            {"Head", ModelMaker::box({1.1f, 0.8f, 0.8f}), metal, {0, 1.3f, 0}},
            {"EyeL", ModelMaker::sphere(0.14f, 16, 8), rgb(60, 220, 240), {0.25f, 1.35f, 0.42f}},
            {"EyeR", ModelMaker::sphere(0.14f, 16, 8), rgb(60, 220, 240), {-0.25f, 1.35f, 0.42f}},
            {"Antenna", ModelMaker::cylinder(0.05f, 0.05f, 0.6f), rgb(90, 90, 100), {0, 1.95f, 0}},
            {"Tip", ModelMaker::sphere(0.12f, 16, 8), rgb(250, 80, 80), {0, 2.3f, 0}},
            {"ArmL", ModelMaker::cylinder(0.18f, 0.18f, 1.3f), rgb(120, 130, 145), {1.05f, 0, 0}},
            {"ArmR", ModelMaker::cylinder(0.18f, 0.18f, 1.3f), rgb(120, 130, 145), {-1.05f, 0, 0}},
            {"Wheel", ModelMaker::cylinder(0.5f, 0.5f, 0.4f), rgb(60, 60, 70), {0, -1.1f, 0}, turn(0, 0, 90)},
            {"Panel", ModelMaker::box({0.8f, 0.5f, 0.05f}), rgb(60, 220, 240), {0, 0.1f, 0.52f}}};
}

std::vector<Part> volcano() {
    return {{"Mountain", ModelMaker::cylinder(2.2f, 0.6f, 2.4f, 48), rgb(150, 90, 60), {0, -0.6f, 0}},
            {"Lava", ModelMaker::sphere(0.62f), rgb(255, 110, 30), {0, 0.6f, 0}, {}, {1, 0.45f, 1}},
            {"Flow", ModelMaker::box({0.3f, 1.6f, 0.1f}), rgb(255, 120, 40), {0.6f, -0.1f, 1.0f}, turn(-30, 0, 25)},
            {"Smoke", ModelMaker::sphere(0.5f), rgb(200, 200, 205), {0.2f, 1.5f, 0}},
            {"Smoke2", ModelMaker::sphere(0.4f), rgb(215, 215, 220), {-0.3f, 2.1f, 0}},
            {"Ground", ModelMaker::cylinder(2.8f, 2.8f, 0.2f, 48), rgb(120, 180, 90), {0, -1.9f, 0}}};
}

// A small friend drawn as a vector animation (Lottie): a round body of the book's colour
// with eyes and a smile, two seconds at 30 frames a second. "idle_1" (the first second) has
// it breathe; "play_1" (the second) has it jump and spin.
nlohmann::ordered_json friendAnimation(glm::vec4 colour) {
    // Ordered: the animation reader wants each object's "ty" before the rest of it.
    using json = nlohmann::ordered_json;
    auto still = [](json value) { return json{{"a", 0}, {"k", value}}; };
    auto keys = [](const std::vector<std::pair<int, json>>& frames) {
        json list = json::array();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            json key = {{"t", frames[i].first}, {"s", frames[i].second}};
            if (i + 1 < frames.size()) {
                key["i"] = {{"x", {0.5}}, {"y", {1}}};
                key["o"] = {{"x", {0.5}}, {"y", {0}}};
            }
            list.push_back(key);
        }
        return json{{"a", 1}, {"k", list}};
    };
    auto ellipse = [&](float x, float y, float w, float h, glm::vec4 c) {
        return json{{"ty", "gr"},
                    {"it",
                     {{{"ty", "el"}, {"p", still({x, y})}, {"s", still({w, h})}},
                      {{"ty", "fl"}, {"c", still({c.r, c.g, c.b, 1})}, {"o", still(100)}},
                      {{"ty", "tr"}, {"p", still({0, 0})}, {"a", still({0, 0})}, {"s", still({100, 100})}, {"r", still(0)}, {"o", still(100)}}}}};
    };
    glm::vec4 white(1, 1, 1, 1), ink(0.15f, 0.15f, 0.2f, 1);
    // The first shape is drawn on top: pupils over the whites, the mouth's cover over the
    // mouth (a smile), all over the body.
    json shapes = {ellipse(-20, -14, 12, 14, ink),   ellipse(24, -14, 12, 14, ink),  ellipse(-22, -18, 26, 30, white),
                   ellipse(22, -18, 26, 30, white),  ellipse(0, 18, 40, 12, colour), ellipse(0, 22, 40, 14, ink),
                   ellipse(0, 0, 130, 130, colour)};
    json layer = {{"ddd", 0},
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
                    {"s", keys({{0, {100, 100, 100}}, {15, {106, 94, 100}}, {29, {100, 100, 100}}, {30, {100, 100, 100}},
                                {59, {100, 100, 100}}})}}},
                  {"shapes", shapes}};
    return {{"v", "5.5.2"}, {"fr", 30}, {"ip", 0}, {"op", 60}, {"w", 200}, {"h", 200}, {"nm", "friend"}, {"ddd", 0},
            {"assets", json::array()}, {"layers", {layer}},
            {"markers", {{{"tm", 0}, {"cm", "idle_1"}, {"dr", 29}}, {{"tm", 30}, {"cm", "play_1"}, {"dr", 29}}}}};
}

// The object tree of a book's content: the viewer's manager and zoom on the root, the touch
// area, the two rigs that turn the model (the H rig sideways, the V rig only up and down,
// its sideways share made negligible), the model tilted towards the viewer by `tilt`
// degrees, and a button that turns everything back.
// The vector-animated friend in the lower left, in front of the model: a tap plays it.
nlohmann::json friendCharacter() {
    return {{"name", "Friend"},
            {"tag", "COLLECT"},
            {"position", {-1.8, -3.0, 2}},
            {"scale", {0.8, 0.8, 0.8}},
            {"components",
             {{{"type", "BoxCollider2D"}, {"fields", {{"size", {2, 2}}}}},
              {{"type", "SpriteRenderer"}},
              {{"type", "VectorAnimationPlayer"}, {"fields", {{"clip", {{"asset", "files/friend.lottie"}}}}}},
              {{"type", "VectorAnim_Controll"}}}}};
}

nlohmann::json contentTree(const std::string& name, float tilt) {
    using nlohmann::json;
    json model = {{"name", "Obj3D"},
                  {"tag", "Obj3D"},
                  {"components", {{{"type", "Model"}, {"fields", {{"model", {{"asset", "files/model.glb"}}}}}}}}};
    json rigV = {{"name", "Rig_V"},
                 {"rotation", {tilt, 0, 0}},
                 {"components", {{{"type", "ArX_Controll"}, {"fields", {{"sensitivityX", 1e6}, {"sensitivityY", 5}}}}}},
                 {"children", {model}}};
    json rigH = {{"name", "Rig_H"}, {"rotation", {0, -20, 0}}, {"components", {{{"type", "ArY_Controll"}}}}, {"children", {rigV}}};
    json touch = {{"name", "Contents_Touch"},
                  {"tag", "Contents_Touch"},
                  {"components", {{{"type", "BoxCollider2D"}, {"fields", {{"size", {12, 20}}}}}}}};
    json reset = {{"name", "ResetBtn"},
                  {"size", {220, 84}},
                  {"position", {230, -400, 0}},
                  {"components",
                   {{{"type", "Image"}, {"fields", {{"sprite", "button"}, {"color", {0.45, 0.35, 0.95, 1}}}}},
                    {{"type", "Button"}, {"fields", {{"onClick", {{{"ref", ""}, {"type", "Ar_Manager"}, {"call", "ResetAR"}}}}}}}}},
                  {"children",
                   {{{"name", "Label"},
                     {"anchorMin", {0, 0}},
                     {"anchorMax", {1, 1}},
                     {"size", {0, 0}},
                     {"components", {{{"type", "Text"}, {"fields", {{"text", "되돌리기"}, {"fontSize", 34}, {"color", {1, 1, 1, 1}}}}}}}}}}};
    json canvas = {{"name", "ContentCanvas"},
                   {"components", {{{"type", "Canvas"}, {"fields", {{"sortingOrder", 1}, {"screenMatchMode", "Expand"}}}}}},
                   {"children", {reset}}};
    return {{"name", name},
            {"tag", "ObjectManager"},
            {"components",
             {{{"type", "Ar_Manager"}, {"fields", {{"camera_H", {{"ref", "Rig_H"}}}, {"camera_V", {{"ref", "Rig_H/Rig_V"}}}}}},
              {{"type", "Zoom_Controll"}, {"fields", {{"WheelSensitivity", 0.15}}}}}},
            {"children", {touch, rigH, friendCharacter(), canvas}}};
}

bool make(const fs::path& out, int book) {
    static const std::function<std::vector<Part>()> subjects[] = {space, dinosaur, sea,   insect, weather,
                                                                  plant, body,     lightAndSound, robot, volcano};
    char folderName[32];
    std::snprintf(folderName, sizeof folderName, "qel_sub1_book%02d", book);
    fs::path folder = out / folderName;
    std::error_code error;
    fs::create_directories(folder / "files", error);
    if (error) {
        std::cerr << "nura-content: cannot make '" << folder.string() << "': " << error.message() << "\n";
        return false;
    }
    std::vector<Part> parts = subjects[book - 1]();
    auto glb = ModelMaker::writeGlb("Model", parts);
    std::ofstream model(folder / "files" / "model.glb", std::ios::binary | std::ios::trunc);
    model.write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
    static const glm::vec4 friendColours[] = {rgb(255, 200, 60),  rgb(250, 140, 60), rgb(90, 200, 250),  rgb(250, 90, 90),
                                              rgb(150, 210, 255), rgb(250, 130, 190), rgb(255, 170, 140), rgb(190, 140, 250),
                                              rgb(120, 220, 200), rgb(255, 150, 80)};
    std::ofstream lottie(folder / "files" / "friend.lottie", std::ios::trunc);
    lottie << friendAnimation(friendColours[book - 1]).dump() << "\n";
    std::ofstream tree(folder / "tree.json", std::ios::trunc);
    // The ladybird is best seen from above.
    tree << contentTree(folderName, book == 4 ? 45.0f : 15.0f).dump(2) << "\n";
    if (!model.flush() || !tree.flush() || !lottie.flush()) {
        std::cerr << "nura-content: cannot write into '" << folder.string() << "'\n";
        return false;
    }
    std::cout << "nura-content: " << folder.string() << ": " << ModelMaker::triangles(parts) << " triangles\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: nura-content OUT [BOOK]\n";
        return 2;
    }
    int only = argc == 3 ? std::atoi(argv[2]) : 0;
    if (argc == 3 && (only < 1 || only > 10)) {
        std::cerr << "nura-content: BOOK is a number from 1 to 10, not '" << argv[2] << "'\n";
        return 2;
    }
    bool ok = true;
    for (int book = 1; book <= 10; ++book)
        if (!only || book == only) ok = make(argv[1], book) && ok;
    return ok ? 0 : 1;
}
