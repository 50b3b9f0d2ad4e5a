// The demo content's characters as the build makes them: skinned models whose clips the
// animator controllers name, the rest pose where the skin was bound, a change of hat that
// stays, and narration long enough for the scenario that it goes with.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "engine/audio/OggFile.h"
#include "engine/core/GameObject.h"
#include "engine/render/ModelData.h"
#include "engine/world/AnimationPlayer.h"
#include "engine/world/Animator.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ModelLoader.h"
#include "tests/support/EngineRig.h"

namespace {

const std::string kBook = std::string(NURA_DEMO_CONTENT_DIR) + "/qel_sub1_book01/files/";

// A model that does not load is recorded as a failure here and comes back as null, so the caller
// has to assert on it before use. The result is shared because instantiate takes it that way.
std::shared_ptr<const engine::ModelData> model(const std::string& name) {
    std::string error;
    auto data = engine::ModelData::load(kBook + name + ".glb", error);
    EXPECT_TRUE(data) << name << ": " << error;
    return data ? std::make_shared<const engine::ModelData>(std::move(*data)) : nullptr;
}

// With exceptions turned off, a file that is absent or is not JSON gives a discarded value instead
// of a throw, so the trouble surfaces in AnimatorController::parse.
std::shared_ptr<const engine::AnimatorController> controller(const std::string& name) {
    std::ifstream in(kBook + name + ".controller");
    std::string why;
    auto parsed = engine::AnimatorController::parse(nlohmann::json::parse(in, nullptr, false), why);
    EXPECT_TRUE(parsed) << name << ": " << why;
    return parsed;
}

// Points into the model's own list, so the model has to outlive the result. Null when no clip has
// the name.
const engine::ModelData::Animation* animation(const engine::ModelData& data, const std::string& name) {
    for (const auto& a : data.animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Searches depth first, the object itself before its children, and gives the first with the name
// or null.
engine::GameObject* find(engine::GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (auto* child : root.children())
        if (auto* found = find(*child, name)) return found;
    return nullptr;
}

TEST(DemoContent, EachStateOfTheCharactersControllersPlaysAClipOfItsModelForTheClipsLength) {
    for (const char* name : {"nuri", "byeori", "sparkles"}) {
        auto data = model(name);
        auto states = controller(name);
        ASSERT_TRUE(data && states) << name;
        ASSERT_EQ(data->skins.size(), 1u) << name;
        for (const auto& state : states->states) {
            if (state.clip.empty()) continue;
            const auto* clip = animation(*data, state.clip);
            ASSERT_NE(clip, nullptr) << name << ": the state " << state.name << " names no clip of the model";
            // The lengths are compared for states that play once, to within 0.01; a looping state
            // needs just the clip to exist.
            if (!state.loop) {
                EXPECT_NEAR(clip->length, state.length, 0.01) << name << " " << state.name;
            }
        }
    }
    // Every trigger that the character's components set leads somewhere from every state.
    auto states = controller("nuri");
    ASSERT_TRUE(states);
    for (const auto& state : states->states)
        for (const char* trigger : {"idle_01", "idle_02", "idle_03", "scenario", "change"}) {
            bool leads = false;
            // A transition with an empty `from` holds for every state, so a single one for
            // "change" would satisfy that trigger everywhere.
            for (const auto& t : states->transitions) leads = leads || (t.trigger == trigger && (t.from.empty() || t.from == state.name));
            EXPECT_TRUE(leads) << trigger << " from " << state.name;
        }
}

TEST(DemoContent, ACharacterRestsInItsBindPoseAndAChangeOfHatStaysUntilTheNext) {
    testing_support::EngineRig rig;
    auto data = model("nuri");
    ASSERT_TRUE(data);
    engine::GameObject& top = engine::ModelLoader::instantiate(rig.engine(), data);
    engine::GameObject* body = find(top, "nuriBody");
    ASSERT_NE(body, nullptr);
    auto* skin = body->getComponent<engine::MeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->bones.size(), 10u);
    auto joints = skin->jointMatrices();
    // A joint matrix takes a vertex from the bind pose to the present one, so at rest it should be
    // the identity. HatB is the exception: shrunk to 0.001 about the point (0, 2.2, 0), it moves
    // by 2.2 - 0.001 * 2.2 = 2.1978 upwards, which is the 0.999 factor below.
    for (std::size_t i = 0; i < joints.size(); ++i) {
        // The other hat is bound at full size and rests shrunk to a point.
        bool hidden = skin->bones[i]->name() == "HatB";
        // glm keeps matrices by column, so column 3 is the translation, and the loops below read
        // the upper 3x3 as [column][row].
        glm::vec3 at(joints[i][3]);
        EXPECT_NEAR(glm::length(hidden ? at - 0.999f * glm::vec3(0, 2.2f, 0) : at), 0, 1e-3f) << skin->bones[i]->name();
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(joints[i][c][r], c == r ? (hidden ? 0.001f : 1.0f) : 0.0f, 1e-4f) << "at rest, where it was bound";
    }
    auto* player = top.getComponent<engine::AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    engine::GameObject* hatA = find(top, "HatA");
    engine::GameObject* hatB = find(top, "HatB");
    ASSERT_TRUE(hatA && hatB);
    EXPECT_GT(hatA->transform().localScale().x, 0.99f);
    EXPECT_LT(hatB->transform().localScale().x, 0.01f) << "the other hat hidden at first";
    ASSERT_TRUE(player->play("change"));
    // Read at 10, the clip is expected to give its end pose, with the hats swapped.
    player->sample(10);
    EXPECT_LT(hatA->transform().localScale().x, 0.01f);
    EXPECT_GT(hatB->transform().localScale().x, 0.99f);
    // An idle touches no hat, so the new one stays on; the change back swaps them again.
    ASSERT_TRUE(player->play("idle_02"));
    player->sample(0.5f);
    EXPECT_GT(hatB->transform().localScale().x, 0.99f);
    ASSERT_TRUE(player->play("change_back"));
    player->sample(10);
    EXPECT_GT(hatA->transform().localScale().x, 0.99f);
    EXPECT_LT(hatB->transform().localScale().x, 0.01f);
}

// Four narration files are decoded from the book's folder, and each has to last more than a second
// and be loud enough to hear.
TEST(DemoContent, TheNarrationIsSpokenSoundThatTheScenarioOutlasts) {
    auto states = controller("nuri");
    ASSERT_TRUE(states);
    const auto* scenario = states->state("scenario");
    ASSERT_NE(scenario, nullptr);
    for (int i = 0; i < 4; ++i) {
        std::ifstream in(kBook + "scenario_" + std::to_string(i) + ".ogg", std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto clip = engine::OggFile::decode(bytes, "scenario", error);
        ASSERT_TRUE(clip) << i << ": " << error;
        EXPECT_GT(clip->length(), 1.0) << "a sentence, not a blip";
        float peak = 0;
        // The greatest distance from zero, so a swing below it counts as much as one above.
        for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f) << "heard, not silence";
        // Just the first narration is held against the scenario state's length; the other three
        // are checked for length and loudness alone.
        if (i == 0) {
            EXPECT_GE(scenario->length, clip->length()) << "Nuri talks for as long as it speaks";
        }
    }
}

}  // namespace
