/*
 * Builds a small model by hand, turns it into live objects and checks what came of each part: the
 * tree of objects, the shared mesh data, the bones and the movement of a clip. Both tests start
 * from the same skinned model, made without reading a file, so the expected numbers follow from
 * values set here. The nodes refer to each other, to meshes and to joints by index, and these
 * indices have to agree. The animation test adds its clip before the model is instantiated, and
 * the player is then found on the root.
 */
#include <gtest/gtest.h>

#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/render/MeshShapes.h"
#include "engine/world/AnimationPlayer.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/ModelLoader.h"
#include "engine/world/WorldMatrix.h"
#include "tests/support/EngineRig.h"

using engine::ModelData;

namespace {

// Root > Body (the skinned mesh, two primitives) and Root > Hip > Arm (its joints).
std::shared_ptr<ModelData> skinnedModel() {
    auto model = std::make_shared<ModelData>();
    model->nodes.resize(4);
    // Name, parent and children; -1 marks a root. The tree is written in both directions, so each
    // node's parent must match the list it stands in.
    model->nodes[0] = {"Root", -1, {1, 2}};
    model->nodes[1].name = "Body";
    model->nodes[1].parent = 0;
    model->nodes[1].mesh = 0;
    model->nodes[1].skin = 0;
    model->nodes[2] = {"Hip", 0, {3}};
    model->nodes[3].name = "Arm";
    model->nodes[3].parent = 2;
    model->nodes[3].translation = {0, 1, 0};
    model->roots = {0};
    ModelData::Mesh mesh;
    mesh.name = "Cube";
    // The second value is the material's index; the quad below has -1, for none.
    mesh.primitives.push_back({engine::MeshShapes::cube(1), 0});
    mesh.primitives.push_back({engine::MeshShapes::quad(1, 1), -1});
    model->meshes.push_back(mesh);
    ModelData::Material material;
    material.baseColour = {0.2f, 0.6f, 1, 1};
    model->materials.push_back(material);
    // The joints by node index, then for each the matrix from the mesh to the joint at rest. The
    // hip is at the origin, so its matrix is the identity; the arm stands at height 1, so its
    // matrix moves down by 1.
    model->skins.push_back({{2, 3}, {glm::mat4(1), glm::translate(glm::mat4(1), {0, -1, 0})}});
    return model;
}

}  // namespace

TEST(ModelLoader, NodesBecomeObjectsWithTheirMeshesMaterialsAndBones) {
    testing_support::EngineRig rig;
    rig.loadScene("S", [](engine::Scene&) {});
    auto model = skinnedModel();
    engine::GameObject& root = engine::ModelLoader::instantiate(rig.engine(), model);
    rig.frames(1);
    EXPECT_EQ(root.name(), "Root");
    engine::GameObject* body = rig.engine().find("Root/Body");
    engine::GameObject* arm = rig.engine().find("Root/Hip/Arm");
    ASSERT_TRUE(body && arm);
    EXPECT_EQ(arm->transform().localPosition().y, 1.0f);
    auto* renderer = body->getComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->mesh.get(), &model->meshes[0].primitives[0].mesh) << "the model's own data, shared";
    EXPECT_FLOAT_EQ(renderer->colour.g, 0.6f);
    ASSERT_EQ(renderer->bones.size(), 2u);
    // Bones follow the order of the skin's joint list, as corners refer to joints by their place
    // in it.
    EXPECT_EQ(renderer->bones[1].get(), arm);
    EXPECT_NE(rig.engine().find("Root/Body/Cube"), nullptr) << "the second primitive on a child";

    // In the bind pose every joint matrix is the identity; turning the arm turns its joint.
    for (const auto& joint : renderer->jointMatrices())
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(joint[c][r], c == r ? 1 : 0, 1e-5) << c << r;
    arm->transform().setLocalEulerAngles({0, 0, 90});
    // (0, 2, 0) is (0, 1, 0) seen from the arm; a quarter turn makes that (-1, 0, 0), and the
    // arm's own height of 1 gives (-1, 1, 0).
    glm::vec4 tip = renderer->jointMatrices()[1] * glm::vec4(0, 2, 0, 1);
    EXPECT_NEAR(tip.x, -1, 1e-4) << "a point one above the arm's joint swings to its left";
    EXPECT_NEAR(tip.y, 1, 1e-4);

    model.reset();
    EXPECT_EQ(renderer->mesh->positions.size(), 24u) << "the data lives while a renderer uses it";
}

TEST(ModelLoader, AModelsAnimationPlaysOnItsObjects) {
    testing_support::EngineRig rig;
    rig.loadScene("S", [](engine::Scene&) {});
    auto model = skinnedModel();
    ModelData::Channel lift;
    lift.node = 3;
    lift.path = ModelData::Channel::Path::Translation;
    lift.times = {0, 1};
    // Keys are whole positions, not offsets: the first equals the arm's rest height of 1.
    lift.values = {{0, 1, 0, 0}, {0, 3, 0, 0}};
    ModelData::Channel turn;
    turn.node = 2;
    turn.path = ModelData::Channel::Path::Rotation;
    turn.step = true;
    turn.times = {0, 0.5f};
    // A quaternion with w last: 0.7071068 twice is a quarter turn about z.
    turn.values = {{0, 0, 0, 1}, {0, 0, 0.7071068f, 0.7071068f}};
    model->animations.push_back({"Wave", {lift, turn}, 1.0f});
    engine::GameObject& root = engine::ModelLoader::instantiate(rig.engine(), model);
    auto* player = root.getComponent<engine::AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    // An unknown name is refused, and the player can still be given a known one.
    EXPECT_FALSE(player->play("Dance"));
    ASSERT_TRUE(player->play("Wave"));
    player->loop = false;
    engine::GameObject* arm = rig.engine().find("Root/Hip/Arm");
    engine::GameObject* hip = rig.engine().find("Root/Hip");

    player->sample(0.25f);
    // 1 + (3 - 1) * 0.25 = 1.5, while the hip's second key, at 0.5, is not yet reached. At 0.75
    // the arm is at 2.5 and the hip has jumped to its turn.
    EXPECT_FLOAT_EQ(arm->transform().localPosition().y, 1.5f) << "a quarter of the way";
    EXPECT_FLOAT_EQ(hip->transform().localRotation().z, 0.0f) << "a step channel holds its key";
    player->sample(0.75f);
    EXPECT_FLOAT_EQ(arm->transform().localPosition().y, 2.5f);
    EXPECT_NEAR(hip->transform().localRotation().z, 0.7071068f, 1e-6);

    rig.frames(120);  // two seconds at 60 frames a second, past its end
    EXPECT_FLOAT_EQ(arm->transform().localPosition().y, 3.0f) << "held at the end";
}
