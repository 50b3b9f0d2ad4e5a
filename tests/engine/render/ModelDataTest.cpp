#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include "engine/render/MeshShapes.h"
#include "engine/render/ModelData.h"
#include "tests/support/EngineRig.h"

using engine::ModelData;

namespace {

// Appends values to the model's one buffer and describes them with a view and an accessor.
template <class T>
int addAccessor(tinygltf::Model& model, const std::vector<T>& values, int componentType, int type, std::size_t count) {
    auto& buffer = model.buffers[0].data;
    while (buffer.size() % 4) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = values.size() * sizeof(T);
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    buffer.insert(buffer.end(), bytes, bytes + view.byteLength);
    model.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model.bufferViews.size() - 1);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

// A skinned cube on two joints that waves: what a character of a content pack looks like.
tinygltf::Model wavingCube() {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.buffers.emplace_back();
    engine::MeshData cube = engine::MeshShapes::cube(1);
    std::vector<float> positions, normals, weights;
    std::vector<std::uint8_t> joints;
    for (std::size_t i = 0; i < cube.positions.size(); ++i) {
        for (int c = 0; c < 3; ++c) positions.push_back(cube.positions[i][c]);
        for (int c = 0; c < 3; ++c) normals.push_back(cube.normals[i][c]);
        bool top = cube.positions[i].y > 0;
        joints.insert(joints.end(), {static_cast<std::uint8_t>(top ? 1 : 0), 0, 0, 0});
        weights.insert(weights.end(), {1, 0, 0, 0});
    }
    std::vector<std::uint16_t> indices(cube.indices.begin(), cube.indices.end());
    tinygltf::Primitive primitive;
    primitive.attributes["POSITION"] = addAccessor(model, positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 24);
    primitive.attributes["NORMAL"] = addAccessor(model, normals, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 24);
    primitive.attributes["JOINTS_0"] = addAccessor(model, joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, 24);
    primitive.attributes["WEIGHTS_0"] = addAccessor(model, weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 24);
    primitive.indices = addAccessor(model, indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 36);
    primitive.material = 0;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    model.meshes.emplace_back();
    model.meshes[0].name = "Cube";
    model.meshes[0].primitives.push_back(primitive);

    tinygltf::Material material;
    material.name = "Sky";
    material.pbrMetallicRoughness.baseColorFactor = {0.2, 0.6, 1.0, 1.0};
    model.materials.push_back(material);

    std::vector<float> inverseBind(32, 0.0f);
    for (int m = 0; m < 2; ++m)
        for (int d = 0; d < 4; ++d) inverseBind[static_cast<std::size_t>(m * 16 + d * 5)] = 1;
    inverseBind[16 + 13] = -1;  // the second joint sits one up
    tinygltf::Skin skin;
    skin.joints = {2, 3};
    skin.inverseBindMatrices = addAccessor(model, inverseBind, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 2);
    model.skins.push_back(skin);

    model.nodes.resize(4);
    model.nodes[0].name = "Root";
    model.nodes[0].children = {1, 2};
    model.nodes[1].name = "Body";
    model.nodes[1].mesh = 0;
    model.nodes[1].skin = 0;
    model.nodes[2].name = "Hip";
    model.nodes[2].children = {3};
    model.nodes[3].name = "Arm";
    model.nodes[3].translation = {0, 1, 0};

    std::vector<float> times{0, 1};
    std::vector<float> turns{0, 0, 0, 1, 0, 0, 0.7071f, 0.7071f};
    tinygltf::AnimationSampler sampler;
    sampler.input = addAccessor(model, times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 2);
    sampler.output = addAccessor(model, turns, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 2);
    sampler.interpolation = "LINEAR";
    tinygltf::Animation wave;
    wave.name = "Wave";
    wave.samplers.push_back(sampler);
    tinygltf::AnimationChannel channel;
    channel.sampler = 0;
    channel.target_node = 3;
    channel.target_path = "rotation";
    wave.channels.push_back(channel);
    model.animations.push_back(wave);

    model.scenes.emplace_back();
    model.scenes[0].nodes = {0};
    model.defaultScene = 0;
    return model;
}

std::vector<std::uint8_t> asGlb(const tinygltf::Model& model) {
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    EXPECT_TRUE(writer.WriteGltfSceneToStream(&model, out, false, true));
    std::string text = out.str();
    return {text.begin(), text.end()};
}

}  // namespace

TEST(ModelData, AGlbGivesItsNodesMeshesMaterialsSkinAndAnimation) {
    std::string error;
    auto model = ModelData::loadBinary(asGlb(wavingCube()), error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->nodes.size(), 4u);
    EXPECT_EQ(model->roots, (std::vector<int>{0}));
    EXPECT_EQ(model->nodes[3].name, "Arm");
    EXPECT_EQ(model->nodes[3].parent, 2);
    EXPECT_EQ(model->nodes[3].translation, glm::vec3(0, 1, 0));
    EXPECT_EQ(model->nodes[1].mesh, 0);
    EXPECT_EQ(model->nodes[1].skin, 0);

    ASSERT_EQ(model->meshes.size(), 1u);
    const auto& part = model->meshes[0].primitives.at(0);
    EXPECT_EQ(part.mesh.positions.size(), 24u);
    EXPECT_EQ(part.mesh.indices.size(), 36u);
    EXPECT_EQ(part.mesh.joints.size(), 24u);
    EXPECT_EQ(part.material, 0);
    EXPECT_FLOAT_EQ(model->materials.at(0).baseColour.g, 0.6f);

    ASSERT_EQ(model->skins.size(), 1u);
    EXPECT_EQ(model->skins[0].joints, (std::vector<int>{2, 3}));
    EXPECT_FLOAT_EQ(model->skins[0].inverseBindMatrices.at(1)[3][1], -1.0f);

    ASSERT_EQ(model->animations.size(), 1u);
    EXPECT_EQ(model->animations[0].name, "Wave");
    EXPECT_FLOAT_EQ(model->animations[0].length, 1.0f);
    const auto& channel = model->animations[0].channels.at(0);
    EXPECT_EQ(channel.node, 3);
    EXPECT_EQ(channel.path, ModelData::Channel::Path::Rotation);
    EXPECT_FLOAT_EQ(channel.values.at(1).w, 0.7071f);
    EXPECT_EQ(part.mesh.normals.size(), part.mesh.positions.size());
}

TEST(ModelData, ModelsThatCannotBeReadAreRefusedWithAReason) {
    auto glb = asGlb(wavingCube());
    std::vector<std::uint8_t> truncated(glb.begin(), glb.begin() + static_cast<long>(glb.size() / 2));
    std::string notAModel = "this is not a model at all, only some text";
    tinygltf::Model overrun = wavingCube();
    overrun.accessors[0].count = 5000;
    tinygltf::Model badChild = wavingCube();
    badChild.nodes[2].children = {2};
    tinygltf::Model badJoint = wavingCube();
    badJoint.skins[0].joints = {2, 40};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* fragment;
    };
    const Case cases[] = {
        {"empty", {}, "cannot be read"},
        {"not a model", {notAModel.begin(), notAModel.end()}, "cannot be read"},
        {"cut in half", truncated, "cannot be read"},
        {"an accessor past its buffer", asGlb(overrun), "past the end of its buffer"},
        {"a node its own child", asGlb(badChild), "child"},
        {"a joint that is no node", asGlb(badJoint), "joint"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ModelData::loadBinary(c.bytes, error)) << c.name;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.name << ": " << error;
        EXPECT_LT(error.size(), 500u) << c.name;
    }
}

TEST(ModelData, AGlbCutAnywhereIsRefused) {
    auto glb = asGlb(wavingCube());
    for (std::size_t cut = 0; cut < glb.size(); cut += 29) {
        std::vector<std::uint8_t> prefix(glb.begin(), glb.begin() + static_cast<long>(cut));
        std::string error;
        EXPECT_FALSE(ModelData::loadBinary(prefix, error)) << "cut at " << cut;
    }
}

TEST(ModelData, FilesAreReadByTheirKind) {
    testing_support::TempDir dir;
    auto glb = asGlb(wavingCube());
    std::ofstream(dir.path() + "/cube.glb", std::ios::binary).write(reinterpret_cast<const char*>(glb.data()),
                                                                    static_cast<std::streamsize>(glb.size()));
    std::string error;
    EXPECT_TRUE(ModelData::load(dir.path() + "/cube.glb", error)) << error;
    EXPECT_FALSE(ModelData::load(dir.path() + "/missing.glb", error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
    std::ofstream(dir.path() + "/broken.gltf") << "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [{\"mesh\": ";
    EXPECT_FALSE(ModelData::load(dir.path() + "/broken.gltf", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}
