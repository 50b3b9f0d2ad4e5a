// nura-content [--speaker PROGRAM] OUT [BOOK]: makes the demo content of each book (or of one
// book, 1 to 10) as a content folder OUT/qel_sub1_bookNN that nura-pack makes a bundle of:
// "tree.json", the content's object tree, "files/model.glb", a model of the book's subject
// made of coloured shapes, "files/friend.lottie", a small friend that plays when tapped,
// two characters with bones ("files/nuri.glb", "files/byeori.glb") and their animator
// controllers, a burst of sparkles, and the narration "files/scenario_0.ogg" to
// "scenario_3.ogg", spoken in Korean by the speech synthesiser PROGRAM (espeak-ng unless
// told).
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

#include <spawn.h>
#include <sys/wait.h>

#include "engine/audio/OggFile.h"
#include "engine/audio/WavFile.h"
#include "tools/Characters.h"
#include "tools/CommandLine.h"
#include "tools/LottieMaker.h"
#include "tools/ModelMaker.h"

// POSIX leaves it to the program to declare this. speak passes it on, so the synthesiser runs with
// this process's environment.
extern char** environ;

namespace fs = std::filesystem;
using ModelMaker::Part;
using ModelMaker::turn;

namespace {

// Bytes to the 0 to 1 range that the model parts use, opaque. Nothing is clamped, so the arguments
// have to be 0 to 255.
glm::vec4 rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// The subject functions share one pattern: a part has its name, mesh and colour, then its
// position, turn and scale, of which the last ones may be left out. Meshes are made around their
// own middle and placed afterwards.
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
    // The index gives the corner: legs 0 and 1 stand at x 0.9, 2 and 3 at -0.9, and odd ones at
    // positive z. Leg 2 is therefore at x -0.9, z -0.5.
    for (int leg = 0; leg < 4; ++leg)
        parts.push_back({"Leg" + std::to_string(leg),
                         ModelMaker::cylinder(0.28f, 0.25f, 1.1f),
                         rgb(90, 160, 70),
                         {leg < 2 ? 0.9f : -0.9f, -0.8f, leg % 2 ? 0.5f : -0.5f}});
    // Five cones 0.6 apart from x -1.2 to 1.2, following the curve of the back: the middle one
    // sits at 1.45 and the outer two at 1.35.
    for (int spike = 0; spike < 5; ++spike)
        parts.push_back({"Spike" + std::to_string(spike),
                         ModelMaker::cylinder(0.22f, 0, 0.5f),
                         rgb(250, 140, 40),
                         {-1.2f + 0.6f * static_cast<float>(spike), 1.45f - 0.05f * std::abs(static_cast<float>(spike) - 2), 0}});
    return parts;
}

std::vector<Part> sea() {
    // The fish is thin because its z scales are below 1. The pupil is moved about 0.17 from the
    // eye's centre and has radius 0.1, so it reaches past the eye's radius of 0.2 and stays
    // visible.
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
    // The height of the shell's centre. The head uses it and the spots are worked out from it, so
    // moving it keeps these together; the legs have a height of their own.
    const float lift = 0.2f;
    std::vector<Part> parts = {
        {"Shell", ModelMaker::sphere(1, 40, 20), rgb(220, 40, 40), {0, lift, 0}, {}, shell},
        {"Head", ModelMaker::sphere(0.55f), rgb(30, 30, 30), {1.5f, lift, 0}},
    };
    // Pairs of x and z on the shell. They should stay inside its outline, 1.5 by 1.1: outside it
    // the square root below is held at 0, and the spot would float at the height of the shell's
    // centre.
    const float spots[][2] = {{-0.6f, 0.45f}, {0.3f, 0.55f}, {-0.2f, -0.5f}, {0.6f, -0.35f}, {-0.95f, -0.15f}, {0.5f, 0.0f}};
    for (int i = 0; i < 6; ++i) {
        float x = spots[i][0], z = spots[i][1];
        // The ellipsoid's equation solved for its upper height. For the last spot, x 0.5 and z 0,
        // the root is about 0.943, which times 0.8 plus the lift gives about 0.95.
        float y = lift + shell.y * std::sqrt(std::max(0.0f, 1 - (x * x) / (shell.x * shell.x) - (z * z) / (shell.z * shell.z)));
        // Flattened to a half-height of 0.1 and sunk by 0.05, so that the spot sits in the shell
        // and does not hover on it.
        parts.push_back(
            {"Spot" + std::to_string(i), ModelMaker::sphere(0.2f, 16, 8), rgb(30, 30, 30), {x, y - 0.05f, z}, {}, {1, 0.5f, 1}});
    }
    // The whole-number division makes three pairs, at x -0.7, 0 and 0.7, and the odd leg of a pair
    // is on the positive z side. Leg 3 is at x 0, z 0.95, turned by -40 degrees.
    for (int leg = 0; leg < 6; ++leg) {
        bool near = leg % 2 == 1;
        // Each foot out from the body, away from the middle.
        parts.push_back({"Leg" + std::to_string(leg),
                         ModelMaker::cylinder(0.06f, 0.06f, 0.9f),
                         rgb(30, 30, 30),
                         {-0.7f + 0.7f * static_cast<float>(leg / 2), -0.35f, near ? 0.95f : -0.95f},
                         turn(near ? -40.0f : 40.0f, 0, 0)});
    }
    return parts;
}

std::vector<Part> weather() {
    std::vector<Part> parts = {{"Sun", ModelMaker::sphere(0.9f), rgb(255, 210, 60), {1.5f, 1.6f, -0.8f}}};
    // x, y and radius of the cloud's balls, which overlap to make one outline. They share z 0.4,
    // in front of the sun at -0.8.
    const float puffs[][3] = {{-0.8f, 0.4f, 0.8f}, {0, 0.7f, 1.0f}, {0.9f, 0.4f, 0.75f}, {0.1f, 0.1f, 0.8f}};
    for (int i = 0; i < 4; ++i)
        parts.push_back(
            {"Cloud" + std::to_string(i), ModelMaker::sphere(puffs[i][2]), rgb(250, 250, 255), {puffs[i][0], puffs[i][1], 0.4f}});
    // The remainder staggers the drops: even ones hang at y -1.0, odd ones at -1.35. The y scale
    // of 1.6 makes them longer than they are wide.
    for (int drop = 0; drop < 5; ++drop)
        parts.push_back({"Drop" + std::to_string(drop),
                         ModelMaker::sphere(0.14f, 16, 8),
                         rgb(60, 140, 240),
                         {-1.2f + 0.6f * static_cast<float>(drop), -1.0f - 0.35f * static_cast<float>(drop % 2), 0.5f},
                         {},
                         {1, 1.6f, 1}});
    return parts;
}

std::vector<Part> plant() {
    // Heights are centres: the pot, 1.0 high at -1.9, ends at -1.4, and the stem, 2.6 high at
    // -0.2, starts at -1.5, a little inside it.
    std::vector<Part> parts = {
        {"Pot", ModelMaker::cylinder(0.7f, 0.9f, 1.0f), rgb(190, 110, 60), {0, -1.9f, 0}},
        {"Stem", ModelMaker::cylinder(0.1f, 0.1f, 2.6f), rgb(70, 160, 70), {0, -0.2f, 0}},
        {"Leaf", ModelMaker::sphere(0.5f), rgb(80, 180, 80), {0.55f, -0.6f, 0}, turn(0, 0, 30), {1.2f, 0.3f, 0.5f}},
        {"Leaf2", ModelMaker::sphere(0.5f), rgb(80, 180, 80), {-0.55f, -0.2f, 0}, turn(0, 0, -30), {1.2f, 0.3f, 0.5f}},
        {"Centre", ModelMaker::sphere(0.4f), rgb(250, 210, 60), {0, 1.3f, 0.1f}},
    };
    // Eight petals 45 degrees apart on a circle of 0.7 round the flower's middle at y 1.3. Each is
    // turned by its own angle, so its long side points outwards: petal 2, at 90 degrees, stands at
    // (0, 2.0). The turn takes degrees, the cosine and sine radians.
    for (int petal = 0; petal < 8; ++petal) {
        float a = static_cast<float>(petal) * 45.0f;
        float r = glm::radians(a);
        parts.push_back({"Petal" + std::to_string(petal),
                         ModelMaker::sphere(0.35f),
                         rgb(250, 120, 170),
                         {0.7f * std::cos(r), 1.3f + 0.7f * std::sin(r), 0},
                         turn(0, 0, a),
                         {1.3f, 0.7f, 0.35f}});
    }
    return parts;
}

std::vector<Part> body() {
    // The eyes and the heart are at positive z, so the figure faces that way and the parts named
    // L, at positive x, are on its own left. The heart is on that side too.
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
    // The cone and the wave share the speaker's x, and one y of 0.2, so they have to be moved
    // together with it. The turn of 90 degrees about x points the cone's axis out of the front,
    // along z.
    return {{"Bulb", ModelMaker::sphere(0.9f), rgb(255, 230, 90), {-1.2f, 0.9f, 0}},
            {"Base", ModelMaker::cylinder(0.45f, 0.45f, 0.6f), rgb(170, 170, 180), {-1.2f, -0.2f, 0}},
            {"Speaker", ModelMaker::box({1.4f, 1.8f, 1.0f}), rgb(170, 110, 220), {1.3f, -0.1f, 0}},
            {"Cone", ModelMaker::cylinder(0.55f, 0.2f, 0.3f), rgb(60, 40, 80), {1.3f, 0.2f, 0.55f}, turn(90, 0, 0)},
            {"Wave", ModelMaker::ring(0.9f, 1.05f), rgb(255, 220, 80), {1.3f, 0.2f, 0.9f}, turn(90, 0, 0)}};
}

std::vector<Part> robot() {
    // Body and head share this colour. The wheel's cylinder is turned 90 degrees about z, which
    // lays its axle along x.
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
    // The heights fit together: the mountain, 2.4 high at -0.6, runs from -1.8 to 0.6. The
    // ground's top is at -1.8, and the lava is centred at 0.6, with radius 0.62 against the rim's
    // 0.6. Changing the mountain's height means moving both.
    return {{"Mountain", ModelMaker::cylinder(2.2f, 0.6f, 2.4f, 48), rgb(150, 90, 60), {0, -0.6f, 0}},
            {"Lava", ModelMaker::sphere(0.62f), rgb(255, 110, 30), {0, 0.6f, 0}, {}, {1, 0.45f, 1}},
            {"Flow", ModelMaker::box({0.3f, 1.6f, 0.1f}), rgb(255, 120, 40), {0.6f, -0.1f, 1.0f}, turn(-30, 0, 25)},
            {"Smoke", ModelMaker::sphere(0.5f), rgb(200, 200, 205), {0.2f, 1.5f, 0}},
            {"Smoke2", ModelMaker::sphere(0.4f), rgb(215, 215, 220), {-0.3f, 2.1f, 0}},
            {"Ground", ModelMaker::cylinder(2.8f, 2.8f, 0.2f, 48), rgb(120, 180, 90), {0, -1.9f, 0}}};
}

// The object tree of a book's content: the viewer's manager and zoom on the root, the touch
// area, the two rigs that turn the model (the H rig sideways, the V rig only up and down,
// its sideways share made negligible), the model tilted towards the viewer by `tilt`
// degrees, and a button that turns everything back.
// The vector-animated friend in the lower left, in front of the model: a tap plays it.
nlohmann::json friendCharacter() {
    // Braces decide the JSON type: a list of pairs that begin with a string becomes an object,
    // anything else an array. So {{"type", "SpriteRenderer"}} is an object and {2, 2} an array.
    // Dropping or adding a pair of braces changes the tree without a compile error.
    return {{"name", "Friend"},
            {"tag", "COLLECT"},
            {"position", {-1.8, -3.3, 2}},
            {"scale", {0.8, 0.8, 0.8}},
            {"components",
             {{{"type", "BoxCollider2D"}, {"fields", {{"size", {2, 2}}}}},
              {{"type", "SpriteRenderer"}},
              {{"type", "VectorAnimationPlayer"}, {"fields", {{"clip", {{"asset", "files/friend.lottie"}}}}}},
              {{"type", "VectorAnim_Controll"}}}}};
}

// A character with bones on its collider; its model carries the animator and the events.
nlohmann::json character(const std::string& name, int number, glm::vec3 at, const std::string& file) {
    // The first character is turned by 15 degrees and the second by -15, mirroring their places
    // left and right of the middle. The file name goes into both asset paths, so it must be one
    // that makeCharacters writes, "nuri" or "byeori".
    return {{"name", name},
            {"position", {at.x, at.y, at.z}},
            {"rotation", {0, number ? -15 : 15, 0}},
            {"scale", {0.6, 0.6, 0.6}},
            {"components",
             {{{"type", "ObjCon"}, {"fields", {{"myNum", number}}}},
              // Wider than the character, so that a small finger finds it on a small screen too.
              {{"type", "BoxCollider2D"}, {"fields", {{"size", {2.6, 3.4}}, {"offset", {0, 1.5}}}}}}},
            {"children",
             {{{"name", "Model"},
               {"components",
                {{{"type", "Model"}, {"fields", {{"model", {{"asset", "files/" + file + ".glb"}}}}}},
                 {{"type", "Animator"}, {"fields", {{"controller", {{"asset", "files/" + file + ".controller"}}}}}},
                 {{"type", "AnimationEvents"}}}}}}}};
}

nlohmann::json sparkles() {
    // contentTree refers to this node by its name for the effect's animator, and makeCharacters
    // writes the two files.
    return {{"name", "Sparkles"},
            {"position", {0, 0.5, 2.5}},
            {"components",
             {{{"type", "Model"}, {"fields", {{"model", {{"asset", "files/sparkles.glb"}}}}}},
              {{"type", "Animator"}, {"fields", {{"controller", {{"asset", "files/sparkles.controller"}}}}}}}}};
}

// Builds the tree from the inside out. A JSON value is copied when it is put into its parent, so a
// child has to be finished first: the model, then Rig_V, then Rig_H. Components refer to nodes by
// their path of names, such as "Rig_H/Rig_V", so a renamed node needs its refs changed as well.
nlohmann::json contentTree(const std::string& name, float tilt, const std::vector<std::string>& said) {
    using nlohmann::json;
    json sounds = {{"name", "Sounds"}, {"components", {{{"type", "AudioList"}, {"fields", {{"audioClip", json::array()}}}}}}};
    json soundNames = json::object();
    // Four clips, the number of lines that lines() returns and narrate writes. The names have to
    // match the files and the caption keys below.
    for (int i = 0; i < 4; ++i) {
        std::string clip = "scenario_" + std::to_string(i);
        // This path depends on the shape given to sounds above: the audio list must stay its first
        // component.
        sounds["components"][0]["fields"]["audioClip"].push_back({{"asset", "files/" + clip + ".ogg"}});
        soundNames[clip] = clip;
    }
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
    // Adds a layout for both ways of holding the screen. Each is an array of anchor, position and
    // size, in that order. The element is a copy that is handed back, and it must already have its
    // list of components.
    auto placed = [](json element, json portrait, json landscape) {
        element["components"].push_back({{"type", "OrientationLayout"},
                                         {"fields",
                                          {{"portraitAnchor", portrait[0]},
                                           {"portraitPosition", portrait[1]},
                                           {"portraitSize", portrait[2]},
                                           {"landscapeAnchor", landscape[0]},
                                           {"landscapePosition", landscape[1]},
                                           {"landscapeSize", landscape[2]}}}});
        return element;
    };
    auto words = [](const std::string& text, int size, json colour) {
        return json{{"type", "Text"}, {"fields", {{"text", text}, {"fontSize", size}, {"color", colour}}}};
    };
    auto pill = [](double alpha) {
        return json{{"type", "Image"}, {"fields", {{"sprite", "button"}, {"color", {1, 1, 1, alpha}}, {"raycastTarget", false}}}};
    };
    // Anchored to the middle of the button's lower edge and hung by its own upper edge, so the
    // word stands 4 units below the button.
    json resetWord = {{"name", "Caption"},
                      {"anchorMin", {0.5, 0}},
                      {"anchorMax", {0.5, 0}},
                      {"pivot", {0.5, 1}},
                      {"position", {0, -4, 0}},
                      {"size", {130, 32}},
                      {"components", {pill(0.82), words("되돌리기", 22, {0.2, 0.2, 0.3, 1})}}};
    json reset = placed({{"name", "ResetBtn"},
                         {"size", {112, 112}},
                         {"components",
                          {{{"type", "Image"}, {"fields", {{"sprite", "btn_reset"}}}},
                           {{"type", "Button"}, {"fields", {{"onClick", {{{"ref", ""}, {"type", "Ar_Manager"}, {"call", "ResetAR"}}}}}}}}},
                         {"children", {resetWord}}},
                        {{1, 0}, {-96, 150}, {112, 112}}, {{1, 0}, {-96, 110}, {112, 112}});
    // What a character says, while it says it: under the story's characters, over the friend.
    json caption = placed({{"name", "Caption"}, {"components", {pill(0.92), words("", 30, {0.16, 0.16, 0.24, 1})}}},
                          {{0.5, 0}, {0, 350}, {640, 100}}, {{1, 0.5}, {-236, -20}, {400, 200}});
    json hand =
        placed({{"name", "TurnHint"},
                {"components", {{{"type", "Image"}, {"fields", {{"sprite", "hand"}, {"raycastTarget", false}}}}, {{"type", "TurnHint"}}}}},
               {{0.5, 0.5}, {40, -70}, {100, 125}}, {{0.5, 0.5}, {40, -50}, {100, 125}});
    json canvas = {
        {"name", "ContentCanvas"},
        {"components", {{{"type", "Canvas"}, {"fields", {{"sortingOrder", 1}, {"screenMatchMode", "Expand"}, {"turnsWithScreen", true}}}}}},
        {"children", {reset, caption, hand}}};
    // Keyed like soundNames, "scenario_0" onwards, so a clip and its caption are found under the
    // same name.
    json captions = json::object();
    for (std::size_t i = 0; i < said.size(); ++i) captions["scenario_" + std::to_string(i)] = said[i];
    // The root, whose managers reach the rest through refs. Nuri, Byeori, Friend, Sounds and
    // Sparkles are direct children, so their bare names are enough; the caption needs its path
    // through the canvas.
    return {{"name", name},
            {"tag", "ObjectManager"},
            {"components",
             {{{"type", "Ar_Manager"}, {"fields", {{"camera_H", {{"ref", "Rig_H"}}}, {"camera_V", {{"ref", "Rig_H/Rig_V"}}}}}},
              {{"type", "Zoom_Controll"},
               {"fields", {{"WheelSensitivity", 0.15}, {"steady", {{{"ref", "Nuri"}}, {{"ref", "Byeori"}}, {{"ref", "Friend"}}}}}}},
              {{"type", "BookTemplate_Manager"},
               {"fields",
                {{"soundNames", soundNames},
                 {"audioList", {{"ref", "Sounds"}}},
                 {"effectAnimator", {{"ref", "Sparkles"}}},
                 {"characters", {{{"ref", "Nuri"}}, {{"ref", "Byeori"}}}},
                 {"captions", captions},
                 {"captionText", {{"ref", "ContentCanvas/Caption"}}}}}}}},
            {"children",
             {touch, rigH, friendCharacter(), character("Nuri", 0, {-1.75f, 1.3f, 2}, "nuri"),
              character("Byeori", 1, {1.75f, 1.3f, 2}, "byeori"), sparkles(), sounds, canvas}}};
}

// What the characters say in each book: the first greets and names the subject, the second
// tells a fact of it; the other two lines are for a third and a fourth character.
struct Narration {
    // Put into the greeting before a separate word, so it needs no Korean particle and may end in
    // a vowel or a consonant.
    const char* topic;
    // A whole sentence, added as it stands after the second character's greeting.
    const char* fact;
};
// In book order, read at book - 1. The subjects and friendColours in make follow the same order,
// so a book that is added or moved has to change in all three.
const Narration kNarrations[] = {
    {"우주", "토성에는 얼음과 돌로 된 커다란 고리가 있어."}, {"공룡", "공룡은 아주 오래전에 지구에 살았어."},
    {"바다", "물고기는 아가미로 물속에서 숨을 쉬어."},       {"곤충", "무당벌레는 다리가 여섯 개인 곤충이야."},
    {"날씨", "구름 속 물방울이 모이면 비가 내려."},          {"식물", "식물은 햇빛을 받아 양분을 만들어."},
    {"우리 몸", "우리 심장은 쉬지 않고 온몸에 피를 보내."},  {"빛과 소리", "소리는 공기가 떨리면서 전해져."},
    {"로봇", "로봇은 사람이 정해 준 순서대로 움직여."},      {"화산", "화산 속에는 아주 뜨거운 용암이 있어."},
};

// The book must be 1 to 10, which main checks. narrate speaks these lines and contentTree shows
// them as captions, so taking both from here keeps sound and text the same.
std::vector<std::string> lines(int book) {
    const Narration& n = kNarrations[book - 1];
    return {std::string("안녕! 나는 누리야. 오늘은 ") + n.topic + " 이야기를 해 줄게.", std::string("나는 별이야. ") + n.fact,
            "손가락으로 밀면 돌아가고, 두 손가락으로 벌리면 커져.", "참 잘했어! 다음 책에서 또 만나!"};
}

// The speech synthesiser, run without a shell: the text is one argument as it stands.
bool speak(const std::string& speaker, const std::string& text, const fs::path& wav) {
    std::string out = wav.string();
    // The options are espeak-ng's: the Korean voice, 150 words a minute, and the WAV file to
    // write. A program given with --speaker has to understand the same ones.
    std::vector<std::string> args = {speaker, "-v", "ko", "-s", "150", "-w", out, text};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change or go away before the
    // spawn. The closing null marks the end of the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // Looks the program up in PATH and returns an error number, not -1. A child that cannot start
    // the program may instead exit with 127, which the check at the end turns into a failure.
    if (posix_spawnp(&child, speaker.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::cerr << "nura-content: cannot run the speech synthesiser '" << speaker << "'\n";
        return false;
    }
    int status = 0;
    // The WAV file is complete only once the child has ended, and waiting also clears its process
    // entry.
    waitpid(child, &status, 0);
    // Ending by a signal counts as a failure, as does any exit code but 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each line spoken and kept as Ogg Vorbis; the lengths of the clips in seconds.
bool narrate(const std::string& speaker, const fs::path& folder, int book, std::vector<float>& lengths) {
    // Each line goes through a WAV file beside the "files" folder, is read back, encoded and
    // written into "files". The lengths are appended in line order, and makeCharacters relies on
    // that for the first two.
    auto said = lines(book);
    for (std::size_t i = 0; i < said.size(); ++i) {
        std::string clip = "scenario_" + std::to_string(i);
        fs::path wav = folder / (clip + ".wav");
        std::string error;
        std::shared_ptr<engine::AudioClip> sound;
        // If the speaker fails, sound stays null and the encoded bytes stay empty, so the one
        // check below covers speaking, reading and encoding. The error text is then empty, as
        // speak does not fill it.
        if (speak(speaker, said[i], wav)) sound = engine::WavFile::read(wav.string(), clip, error);
        std::error_code ignored;
        // Done before the result is checked, so the WAV file goes on failure too. The error is
        // dropped because the file may not have been made.
        fs::remove(wav, ignored);
        std::vector<unsigned char> ogg = sound ? engine::OggFile::encode(*sound, 0.3f, error) : std::vector<unsigned char>{};
        if (ogg.empty()) {
            std::cerr << "nura-content: the narration '" << clip << "' of book " << book << ": " << error << "\n";
            return false;
        }
        std::ofstream file(folder / "files" / (clip + ".ogg"), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
        // Flushing sends the buffered bytes out now, so that a full disk shows here and not unseen
        // in the destructor. A file that did not open fails here too.
        if (!file.flush()) return false;
        lengths.push_back(static_cast<float>(sound->length()));
    }
    return true;
}

// One check at the end is enough: a stream that failed to open or to write stays failed through
// the flush. Empty input leaves an empty file and counts as success.
bool writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

// Replaces what was in the file and ends the text with a newline; failures show as in writeBytes.
bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::trunc);
    file << text << "\n";
    return static_cast<bool>(file.flush());
}

// The two characters, each talking for as long as its narration.
bool makeCharacters(const fs::path& files, glm::vec4 colour, const std::vector<float>& lengths, std::size_t& triangles) {
    // The same two hosts in every book; the hat that a change puts on is the book's colour.
    const glm::vec4 cream = rgb(255, 245, 225);
    const Characters::Look looks[] = {{rgb(255, 165, 90), cream, rgb(250, 90, 120), colour, 1.0f},
                                      {rgb(170, 140, 250), cream, rgb(255, 200, 60), colour, 2.2f}};
    const char* names[] = {"nuri", "byeori"};
    for (int i = 0; i < 2; ++i) {
        // Half a second longer than the narration, but at least 3 seconds: a clip of 2.2 seconds
        // gives 3.0, one of 4.2 gives 4.7. The model's animation and its controller get the same
        // value and have to agree.
        float talk = std::max(3.0f, lengths[static_cast<std::size_t>(i)] + 0.5f);
        auto rig = Characters::character(looks[i], talk);
        // Adds to the count of the subject's model that the caller passes in. The sparkles below
        // are not counted.
        triangles += ModelMaker::triangles(rig);
        if (!writeBytes(files / (std::string(names[i]) + ".glb"), ModelMaker::writeRiggedGlb(names[i], rig)) ||
            !writeText(files / (std::string(names[i]) + ".controller"), Characters::controller(talk).dump(1)))
            return false;
    }
    return writeBytes(files / "sparkles.glb", ModelMaker::writeRiggedGlb("sparkles", Characters::sparkles())) &&
           writeText(files / "sparkles.controller", Characters::sparklesController().dump(1));
}

// Makes one book's folder, from the subject's model to the tree. It reports its own failures and
// returns false, so that main can go on with the next book.
bool make(const std::string& speaker, const fs::path& out, int book) {
    // Indexed by book - 1, like the colours below. Only the chosen function runs, so the other
    // models are not built.
    static const std::function<std::vector<Part>()> subjects[] = {space, dinosaur, sea,           insect, weather,
                                                                  plant, body,     lightAndSound, robot,  volcano};
    char folderName[32];
    // Two digits with a leading zero: book 7 gives "qel_sub1_book07". The same name becomes the
    // name of the tree's root.
    std::snprintf(folderName, sizeof folderName, "qel_sub1_book%02d", book);
    fs::path folder = out / folderName;
    std::error_code error;
    // With the error code it does not throw, and a folder that is already there is no error, so a
    // second run writes over the files of the first.
    fs::create_directories(folder / "files", error);
    if (error) {
        std::cerr << "nura-content: cannot make '" << folder.string() << "': " << error.message() << "\n";
        return false;
    }
    std::vector<Part> parts = subjects[book - 1]();
    static const glm::vec4 friendColours[] = {rgb(255, 200, 60),  rgb(250, 140, 60),  rgb(90, 200, 250),  rgb(250, 90, 90),
                                              rgb(150, 210, 255), rgb(250, 130, 190), rgb(255, 170, 140), rgb(190, 140, 250),
                                              rgb(120, 220, 200), rgb(255, 150, 80)};
    // Used twice: for the friend's animation and for the hat that the characters change into.
    glm::vec4 colour = friendColours[book - 1];
    // Filled by narrate and read by makeCharacters, so the order in the chain below matters. The
    // && runs from left to right and stops at the first failure, which means tree.json is written
    // only after the files it refers to.
    std::vector<float> lengths;
    std::size_t triangles = ModelMaker::triangles(parts);
    // The ladybird is best seen from above.
    bool written = writeBytes(folder / "files" / "model.glb", ModelMaker::writeGlb("Model", parts)) &&
                   writeText(folder / "files" / "friend.lottie", LottieMaker::friendAnimation(colour).dump()) &&
                   narrate(speaker, folder, book, lengths) && makeCharacters(folder / "files", colour, lengths, triangles) &&
                   writeText(folder / "tree.json", contentTree(folderName, book == 4 ? 45.0f : 15.0f, lines(book)).dump(2));
    if (!written) {
        std::cerr << "nura-content: cannot write into '" << folder.string() << "'\n";
        return false;
    }
    std::cout << "nura-content: " << folder.string() << ": " << triangles << " triangles\n";
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string usage = "nura-content [--speaker PROGRAM] OUT [BOOK]";
    // A value here means that the arguments are already dealt with, and it is the exit code. The
    // option has to be listed for the call as one that this program takes.
    if (auto done = CommandLine::screen(argc, argv, usage, {"--speaker"})) return *done;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string speaker = "espeak-ng";
    // The option counts only in first place. Its two words are removed, so that OUT and BOOK are
    // then at 0 and 1: "--speaker prog out 4" leaves "out" and "4".
    if (args.size() >= 2 && args[0] == "--speaker") {
        speaker = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args.size() > 2) {
        std::cerr << "usage: " << usage << "\n";
        return 2;
    }
    // 0 stands for all books. atoi also gives 0 for a word that is not a number, so the range is
    // checked only when BOOK was given, and such a word is turned down there.
    int only = args.size() == 2 ? std::atoi(args[1].c_str()) : 0;
    if (args.size() == 2 && (only < 1 || only > 10)) {
        std::cerr << "nura-content: BOOK is a number from 1 to 10, not '" << args[1] << "'\n";
        return 2;
    }
    bool ok = true;
    // make stands before the && so that it runs even after an earlier book failed. One bad book
    // does not stop the others, but the exit code is still 1.
    for (int book = 1; book <= 10; ++book)
        if (!only || book == only) ok = make(speaker, args[0], book) && ok;
    return ok ? 0 : 1;
}
