/*
 * Builds the data of an animated figure and of a burst of stars: each is a rig of bones, simple
 * solids bound to them and keyframe clips, with a JSON state machine that plays the clips.
 * character() and controller() meet in the clip names, the lengths and the moment of the sparkles,
 * so both need the same scenario length, and a clip renamed or retimed on one side has to change
 * on the other. sparkles() and sparklesController() pair up in the same way.
 */
#include "tools/Characters.h"

#include <algorithm>
#include <cmath>

namespace Characters {

using ModelMaker::Bone;
using ModelMaker::BoundPart;
using ModelMaker::Clip;
using ModelMaker::Part;
using ModelMaker::Rig;
using ModelMaker::Track;
using ModelMaker::turn;

namespace {

// Parts and tracks name a bone by its index, so this order has to match the list in skeleton()
// entry for entry.
enum BoneIndex { kRoot, kHips, kSpine, kHead, kArmL, kArmR, kLegL, kLegR, kHatA, kHatB };

// A hidden part's scale: not 0, so that its bone's matrix stays invertible.
constexpr float kHidden = 0.001f;

// Every clip starts and ends at rest, so that a switch between any two is smooth.
constexpr float kIdleLength = 2.0f;
// Each of these lengths is both the last key time of its clip and the "length" of its states in
// controller().
constexpr float kWaveLength = 1.6f;
constexpr float kHopLength = 1.4f;
constexpr float kLookLength = 2.0f;
constexpr float kChangeLength = 1.6f;

// The two lists run in step, one turn in degrees about x, y and z for each key time.
Track rotate(int bone, std::vector<float> times, const std::vector<glm::vec3>& degrees) {
    return {bone, Track::Path::Rotation, std::move(times), ModelMaker::turns(degrees)};
}

// The bones moved with this, the root and the stars, rest at {0, 0, 0}, so an offset from rest is
// also the position. The fourth number is padding for the vec4 that tracks hold.
Track move(int bone, std::vector<float> times, const std::vector<glm::vec3>& offsets) {
    std::vector<glm::vec4> values;
    for (const auto& o : offsets) values.emplace_back(o, 0);
    return {bone, Track::Path::Translation, std::move(times), std::move(values)};
}

Track grow(int bone, std::vector<float> times, const std::vector<float>& scales) {
    std::vector<glm::vec4> values;
    for (float s : scales) values.emplace_back(s, s, s, 0);
    return {bone, Track::Path::Scale, std::move(times), std::move(values)};
}

// Each place is relative to the parent bone. The head is at 0.75 + 0.15 + 0.75 = 1.65 above the
// ground, the shoulders at 0.75 + 0.15 + 0.45 = 1.35. HatB rests hidden, so the figure starts with
// HatA.
std::vector<Bone> skeleton() {
    return {{"Root", -1, {0, 0, 0}},
            {"Hips", kRoot, {0, 0.75f, 0}},
            {"Spine", kHips, {0, 0.15f, 0}},
            {"Head", kSpine, {0, 0.75f, 0}},
            {"ArmL", kSpine, {0.45f, 0.45f, 0}},
            {"ArmR", kSpine, {-0.45f, 0.45f, 0}},
            {"LegL", kHips, {0.22f, 0, 0}},
            {"LegR", kHips, {-0.22f, 0, 0}},
            {"HatA", kHead, {0, 0.55f, 0}},
            {"HatB", kHead, {0, 0.55f, 0}, glm::vec3(kHidden)}};
}

// Parts are placed in the figure's own space, not relative to their bone, so moving a bone in
// skeleton() means moving its parts here. The left arm, 0.52 long, centred at (0.575, 1.125) and
// tilted by 29 degrees, has its upper end at about (0.45, 1.35), right on its bone, and its lower
// end at the hand.
std::vector<BoundPart> body(const Look& look) {
    const glm::vec4 white(1, 1, 1, 1), ink(0.12f, 0.12f, 0.18f, 1), pink(1, 0.6f, 0.7f, 1);
    std::vector<BoundPart> parts = {
        {{"Body", ModelMaker::sphere(0.55f), look.body, {0, 1.05f, 0}, {}, {1, 1.1f, 0.9f}}, kSpine},
        {{"Belly", ModelMaker::sphere(0.38f), look.belly, {0, 0.98f, 0.32f}, {}, {1, 1.1f, 0.55f}}, kSpine},
        {{"Head", ModelMaker::sphere(0.5f), look.body, {0, 1.95f, 0}}, kHead},
        {{"Mouth", ModelMaker::sphere(0.1f, 16, 8), ink, {0, 1.8f, 0.46f}, {}, {1.2f, 0.35f, 0.4f}}, kHead},
        {{"HatA", ModelMaker::cylinder(0.3f, 0, 0.6f), look.hat, {0, 2.62f, 0}, turn(0, 0, -8)}, kHatA},
        {{"HatABall", ModelMaker::sphere(0.09f, 16, 8), white, {-0.04f, 2.93f, 0}}, kHatA},
        {{"HatBBrim", ModelMaker::cylinder(0.55f, 0.55f, 0.06f), look.otherHat, {0, 2.36f, 0}}, kHatB},
        {{"HatBTop", ModelMaker::cylinder(0.3f, 0.28f, 0.36f), look.otherHat, {0, 2.56f, 0}}, kHatB},
        {{"HatBBand", ModelMaker::cylinder(0.31f, 0.31f, 0.08f), white, {0, 2.44f, 0}}, kHatB},
    };
    // Side 0 is the left, at positive x. Multiplying by x mirrors places and tilts alike, so one
    // set of numbers serves both sides.
    for (int side = 0; side < 2; ++side) {
        float x = side ? -1.0f : 1.0f;
        int arm = side ? kArmR : kArmL, leg = side ? kLegR : kLegL;
        std::string s = side ? "R" : "L";
        // Raises a longer ear by what it grows downwards, so its lower end stays put. With
        // earLength 2 the half height goes from 0.16 to 0.32 and the centre from 2.33 to 2.49;
        // tilt aside, the lower end is at 2.17 both times.
        float earRise = 0.16f * (look.earLength - 1);
        parts.push_back({{"Ear" + s,
                          ModelMaker::sphere(0.16f, 16, 8),
                          look.body,
                          {0.33f * x, 2.33f + earRise, 0},
                          turn(0, 0, -12 * x),
                          {0.8f, look.earLength, 0.6f}},
                         kHead});
        parts.push_back({{"Eye" + s, ModelMaker::sphere(0.11f, 16, 8), white, {0.17f * x, 2.02f, 0.41f}, {}, {1, 1.2f, 0.6f}}, kHead});
        parts.push_back({{"Pupil" + s, ModelMaker::sphere(0.06f, 12, 6), ink, {0.17f * x, 2.01f, 0.48f}}, kHead});
        parts.push_back({{"Cheek" + s, ModelMaker::sphere(0.08f, 12, 6), pink, {0.32f * x, 1.86f, 0.36f}, {}, {1, 0.6f, 0.5f}}, kHead});
        parts.push_back(
            {{"Arm" + s, ModelMaker::cylinder(0.12f, 0.11f, 0.52f), look.body, {0.575f * x, 1.125f, 0}, turn(0, 0, 29 * x)}, arm});
        parts.push_back({{"Hand" + s, ModelMaker::sphere(0.14f, 16, 8), look.belly, {0.7f * x, 0.88f, 0}}, arm});
        parts.push_back({{"Leg" + s, ModelMaker::cylinder(0.15f, 0.14f, 0.5f), look.body, {0.22f * x, 0.45f, 0}}, leg});
        parts.push_back({{"Foot" + s, ModelMaker::sphere(0.18f, 16, 8), look.belly, {0.22f * x, 0.15f, 0.08f}, {}, {1, 0.6f, 1.4f}}, leg});
    }
    return parts;
}

// The spine's track is written out because it widens while it flattens, and grow scales all three
// axes alike.
Clip idle() {
    return {"idle",
            {{kSpine, Track::Path::Scale, {0, 1, kIdleLength}, {{1, 1, 1, 0}, {1.03f, 0.97f, 1.03f, 0}, {1, 1, 1, 0}}},
             rotate(kHead, {0, 1, kIdleLength}, {{0, 0, 0}, {0, 0, 4}, {0, 0, 0}})}};
}

Clip wave() {
    // The right arm hangs 29 degrees out from straight down, so -150 brings it nearly upright and
    // -115 leans it outwards; going between them is the wave. The left arm would need positive
    // angles.
    std::vector<float> t = {0, 0.3f, 0.55f, 0.8f, 1.05f, 1.3f, kWaveLength};
    return {"idle_01",
            {rotate(kArmR, t, {{0, 0, 0}, {0, 0, -150}, {0, 0, -115}, {0, 0, -150}, {0, 0, -115}, {0, 0, -150}, {0, 0, 0}}),
             rotate(kHead, {0, 0.4f, 1.2f, kWaveLength}, {{0, 0, 0}, {0, 0, -8}, {0, 0, -8}, {0, 0, 0}})}};
}

Clip hop() {
    // All four tracks share these times, so each needs six values. The body squashes on the ground
    // at 0.25, is highest at 0.55, lands at 0.85 and squashes again at 1.0.
    std::vector<float> t = {0, 0.25f, 0.55f, 0.85f, 1.0f, kHopLength};
    return {"idle_02",
            {move(kRoot, t, {{0, 0, 0}, {0, 0, 0}, {0, 0.45f, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}),
             {kSpine,
              Track::Path::Scale,
              t,
              {{1, 1, 1, 0}, {1.08f, 0.88f, 1.08f, 0}, {0.95f, 1.06f, 0.95f, 0}, {1, 1, 1, 0}, {1.05f, 0.92f, 1.05f, 0}, {1, 1, 1, 0}}},
             rotate(kArmL, t, {{0, 0, 0}, {0, 0, 10}, {0, 0, 70}, {0, 0, 10}, {0, 0, 0}, {0, 0, 0}}),
             rotate(kArmR, t, {{0, 0, 0}, {0, 0, -10}, {0, 0, -70}, {0, 0, -10}, {0, 0, 0}, {0, 0, 0}})}};
}

Clip lookAround() {
    return {"idle_03", {rotate(kHead, {0, 0.5f, 1.0f, 1.5f, kLookLength}, {{0, 0, 0}, {0, 35, 0}, {0, 0, 0}, {0, -35, 0}, {0, 0, 0}})}};
}

// Nods all along, a hand up in each half, both arms thrown up at the sparkles.
Clip scenario(float seconds) {
    std::vector<float> nodTimes;
    std::vector<glm::vec3> nods;
    // Stopping 0.3 early leaves room before the closing key at `seconds`. For 2 seconds the keys
    // are at 0, 0.3 up to 1.5, going 0, 9, 0, 9, 0, 9, then 0 at the end. lround absorbs the
    // rounding error that t gathers, which could otherwise spoil the alternation.
    for (float t = 0; t < seconds - 0.3f; t += 0.3f) {
        nodTimes.push_back(t);
        nods.push_back({static_cast<int>(std::lround(t / 0.3f)) % 2 ? 9.0f : 0.0f, 0, 0});
    }
    nodTimes.push_back(seconds);
    nods.push_back({0, 0, 0});
    // For 10 seconds, half is 5 and cheer 9.3: the left hand is up at 2, the right at 7, and both
    // arms go up from 9.0 to 9.3. Key times must rise, which for the right arm takes a scenario of
    // about 3.4 seconds or more.
    float half = seconds / 2, cheer = sparkleMoment(seconds);
    return {"scenario",
            {rotate(kHead, nodTimes, nods),
             rotate(kArmL, {0, half * 0.4f, half * 0.8f, cheer - 0.3f, cheer, seconds},
                    {{0, 0, 0}, {0, 0, 45}, {0, 0, 0}, {0, 0, 0}, {0, 0, 140}, {0, 0, 0}}),
             rotate(kArmR, {0, half, half * 1.4f, cheer - 0.3f, cheer, seconds},
                    {{0, 0, 0}, {0, 0, 0}, {0, 0, -45}, {0, 0, 0}, {0, 0, -140}, {0, 0, 0}})}};
}

// A hop and a spin, with one hat shrinking away and the other growing on at the top.
Clip change(const std::string& name, int from, int to) {
    // Blending between two rotations goes the short way round, so the full turn is cut into steps
    // of 120 degrees; a single step from 0 to 360 would not turn at all. Both hats are tiny at
    // 0.6, the top of the hop, where one gives way to the other.
    std::vector<float> spin = {0, 0.4f, 0.8f, 1.2f, kChangeLength};
    return {name,
            {rotate(kRoot, spin, {{0, 0, 0}, {0, 120, 0}, {0, 240, 0}, {0, 360, 0}, {0, 360, 0}}),
             move(kRoot, {0, 0.6f, 1.2f, kChangeLength}, {{0, 0, 0}, {0, 0.35f, 0}, {0, 0, 0}, {0, 0, 0}}),
             grow(from, {0, 0.3f, 0.6f, kChangeLength}, {1, 1, kHidden, kHidden}),
             grow(to, {0, 0.6f, 1.0f, kChangeLength}, {kHidden, kHidden, 1, 1})}};
}

}  // namespace

// The floor of 0.3 keeps the arm key at cheer - 0.3 from falling below 0. scenario() and
// controller() both ask here, so the raised arms and the event fall on the same moment.
float sparkleMoment(float scenarioSeconds) { return std::max(0.3f, scenarioSeconds - 0.7f); }

Rig character(const Look& look, float scenarioSeconds) {
    return {skeleton(),
            body(look),
            {idle(), wave(), hop(), lookAround(), scenario(scenarioSeconds), change("change", kHatA, kHatB),
             change("change_back", kHatB, kHatA)}};
}

// The states come in two families, one for each hat, told apart by the suffix: 6 states and 30
// transitions each. Both use the same clips except for the change, whose clip depends on which hat
// goes.
nlohmann::json controller(float scenarioSeconds) {
    using nlohmann::json;
    struct Family {
        std::string suffix, changeClip, afterChange;
    };
    const Family families[] = {{"", "change", "idle_b"}, {"_b", "change_back", "idle"}};
    const std::string triggers[] = {"idle_01", "idle_02", "idle_03", "scenario", "change"};
    json states = json::array(), transitions = json::array();
    for (const Family& f : families) {
        // Tells the families apart by address, so the loop has to take them by reference.
        const Family& other = &f == &families[0] ? families[1] : families[0];
        auto once = [&](const std::string& name, const std::string& clip, float length) {
            return json{{"name", name + f.suffix}, {"clip", clip}, {"length", length}, {"loop", false}, {"next", "idle" + f.suffix}};
        };
        states.push_back({{"name", "idle" + f.suffix}, {"clip", "idle"}, {"length", kIdleLength}, {"loop", true}});
        states.push_back(once("idle_01", "idle_01", kWaveLength));
        states.push_back(once("idle_02", "idle_02", kHopLength));
        states.push_back(once("idle_03", "idle_03", kLookLength));
        // The story and the spin play whole: an idle trigger or a tap meanwhile waits for
        // their end, so the sparkles at the story's end always come and a hat never stays
        // half changed.
        json talk = once("scenario", "scenario", scenarioSeconds);
        // The outer braces make this a list, here with one event.
        talk["events"] = {{{"time", sparkleMoment(scenarioSeconds)}, {"name", "ActivateEff"}}};
        talk["interruptible"] = false;
        states.push_back(talk);
        json turn = once("change", f.changeClip, kChangeLength);
        // Replaces the idle of the same family that once() filled in, since the change ends with
        // the other hat on.
        turn["next"] = f.afterChange;
        turn["interruptible"] = false;
        states.push_back(turn);
        // From each state of the family, a trigger goes to the family's state of that name;
        // from its change, to the state of the family whose hat the change puts on.
        for (const char* from : {"idle", "idle_01", "idle_02", "idle_03", "scenario"})
            for (const auto& trigger : triggers)
                transitions.push_back({{"from", from + f.suffix}, {"trigger", trigger}, {"to", trigger + f.suffix}});
        // In "change", the trigger "idle_02" leads to "idle_02_b"; in "change_b" it leads back to
        // "idle_02".
        for (const auto& trigger : triggers)
            transitions.push_back({{"from", "change" + f.suffix}, {"trigger", trigger}, {"to", trigger + other.suffix}});
    }
    return {{"default", "idle"}, {"states", states}, {"transitions", transitions}};
}

Rig sparkles() {
    const glm::vec4 colours[] = {{1, 0.85f, 0.2f, 1}, {1, 0.45f, 0.6f, 1}, {0.35f, 0.8f, 1, 1}, {0.6f, 1, 0.45f, 1}};
    Rig rig;
    rig.bones.push_back({"Root", -1, {0, 0, 0}});
    Clip burst{"burst", {}};
    constexpr int kStars = 10;
    for (int i = 0; i < kStars; ++i) {
        float angle = 2 * 3.14159265f * static_cast<float>(i) / kStars;
        // The stars fly out in a ring, and the third harmonic bends it to and fro in depth three
        // times around, by up to 0.3.
        glm::vec3 out(std::cos(angle), std::sin(angle), 0.3f * std::sin(3 * angle));
        // Taken before the push, this is the index the new bone will get: star 0 is bone 1, after
        // the root.
        int bone = static_cast<int>(rig.bones.size());
        rig.bones.push_back({"Star" + std::to_string(i), 0, {0, 0, 0}, glm::vec3(kHidden)});
        rig.parts.push_back({{"Star" + std::to_string(i), ModelMaker::box({0.3f, 0.3f, 0.3f}), colours[i % 4], {}, turn(45, 0, 45)}, bone});
        burst.tracks.push_back(move(bone, {0, 0.7f, 1.0f}, {{0, 0, 0}, out * 1.6f, out * 1.8f}));
        // Stars pop up within 0.15 seconds and shrink away at the end, back to the scale at which
        // their bones rest.
        burst.tracks.push_back(grow(bone, {0, 0.15f, 0.7f, 1.0f}, {kHidden, 1, 0.8f, kHidden}));
        // Steps of 170 degrees stay under 180, so the blend keeps turning the same way.
        burst.tracks.push_back(rotate(bone, {0, 0.5f, 1.0f}, {{0, 0, 0}, {0, 0, 170}, {0, 0, 340}}));
    }
    rig.clips.push_back(std::move(burst));
    return rig;
}

// "rest" names no clip, and the stars' bones rest at the hidden scale. The length of "eff" is the
// last key time of the burst.
nlohmann::json sparklesController() {
    return {{"default", "rest"},
            {"states", {{{"name", "rest"}, {"loop", true}}, {{"name", "eff"}, {"clip", "burst"}, {"length", 1.0}, {"loop", false}}}},
            {"transitions", {{{"trigger", "eff"}, {"to", "eff"}}}}};
}

}  // namespace Characters
