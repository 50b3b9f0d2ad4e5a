/*
 * Builds glTF models in memory, turns them into GLB or JSON bytes and checks what ModelData makes
 * of them. Two builders supply valid models, a skinned and animated cube and a quantised square
 * with texture settings, and both put their numbers into buffer 0 through one helper. The tests
 * read such a model as it is, or first change the field that is to be refused or reported.
 * Refusals are checked by a fragment of the reason, so rewording a message in the loader can fail
 * a test here. Files beside a model are served from a map in memory, which also shows which paths
 * were asked for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include "engine/render/MeshShapes.h"
#include "engine/render/ModelData.h"
#include "engine/storage/Picture.h"
#include "tests/support/EngineRig.h"

using engine::ModelData;

namespace {

// Appends values to the model's one buffer and describes them with a view and an accessor.
template <class T>
int addAccessor(tinygltf::Model& model, const std::vector<T>& values, int componentType, int type, std::size_t count) {
    // Buffer 0 must already exist. Zero bytes pad it to a multiple of four before the view begins,
    // because glTF wants data aligned to its component size: after six bytes of indices the next
    // view starts at 8, not 6.
    auto& buffer = model.buffers[0].data;
    while (buffer.size() % 4) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    // The length comes from the values, while count is the caller's and is in elements, not
    // scalars: 24 corners of three floats are 72 values and 288 bytes.
    view.byteLength = values.size() * sizeof(T);
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    buffer.insert(buffer.end(), bytes, bytes + view.byteLength);
    model.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model.bufferViews.size() - 1);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    // The new accessor is the last one, so a caller can still set a flag on it through
    // accessors.back() until the next call.
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

// A skinned cube on two joints that waves: what a character of a content pack looks like.
tinygltf::Model wavingCube() {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.buffers.emplace_back();
    // The counts 24 and 36 written out below belong to this cube: four corners and two triangles
    // for each of its six faces.
    engine::MeshData cube = engine::MeshShapes::cube(1);
    std::vector<float> positions, normals, weights;
    std::vector<std::uint8_t> joints;
    for (std::size_t i = 0; i < cube.positions.size(); ++i) {
        for (int c = 0; c < 3; ++c) positions.push_back(cube.positions[i][c]);
        for (int c = 0; c < 3; ++c) normals.push_back(cube.normals[i][c]);
        // Upper corners follow entry 1 of the skin's joint list and the others entry 0, with the
        // whole weight on that one joint. These are places in the list, not node numbers: entry 1
        // is node 3.
        bool top = cube.positions[i].y > 0;
        joints.insert(joints.end(), {static_cast<std::uint8_t>(top ? 1 : 0), 0, 0, 0});
        weights.insert(weights.end(), {1, 0, 0, 0});
    }
    // Narrowed to 16 bits because the accessor below declares unsigned shorts; the highest index,
    // 23, fits easily.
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

    // Two 4 x 4 matrices in one run of 32 floats. The diagonal of a matrix lies at 0, 5, 10 and 15
    // from its start, so the loop makes both of them identities.
    std::vector<float> inverseBind(32, 0.0f);
    for (int m = 0; m < 2; ++m)
        for (int d = 0; d < 4; ++d) inverseBind[static_cast<std::size_t>(m * 16 + d * 5)] = 1;
    // Matrices are stored column by column, so element 13 is the y of the translation. Minus one
    // undoes the arm's translation of (0, 1, 0) and brings a corner into that joint's own space.
    inverseBind[16 + 13] = -1;  // the second joint sits one up
    tinygltf::Skin skin;
    // The order matters: the joint numbers stored with the corners point into this list, so
    // swapping the two would hang the top of the cube on the hip.
    skin.joints = {2, 3};
    skin.inverseBindMatrices = addAccessor(model, inverseBind, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 2);
    model.skins.push_back(skin);

    // The tree is Root over Body and Hip, and Hip over Arm. The node with the mesh stands beside
    // the joints, not above them.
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
    // Two quaternions in the order x, y, z, w: no turn at time 0, and a quarter turn about Z at
    // time 1, as sine and cosine of 45 degrees are both 0.7071.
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
    // Node 3 is also the skin's second joint, so turning it moves the upper half of the cube.
    channel.target_node = 3;
    channel.target_path = "rotation";
    wave.channels.push_back(channel);
    model.animations.push_back(wave);

    model.scenes.emplace_back();
    model.scenes[0].nodes = {0};
    model.defaultScene = 0;
    return model;
}

// Gives the model as one GLB with its buffer inside. A write that fails is recorded as a test
// failure, but the bytes written so far are still returned: ASSERT_TRUE cannot be used in a
// function that returns a value.
std::vector<std::uint8_t> asGlb(const tinygltf::Model& model) {
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    // The last argument asks for the binary form; the one before it leaves the JSON without
    // indentation.
    EXPECT_TRUE(writer.WriteGltfSceneToStream(&model, out, false, true));
    std::string text = out.str();
    return {text.begin(), text.end()};
}

}  // namespace

// Follows the values of wavingCube through writing and reading. Sizes are asserted before an
// element is reached with plain brackets, so a short list stops the test instead of being read
// past its end.
TEST(ModelData, AGlbGivesItsNodesMeshesMaterialsSkinAndAnimation) {
    std::string error;
    auto model = ModelData::loadBinary(asGlb(wavingCube()), error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->nodes.size(), 4u);
    EXPECT_EQ(model->roots, (std::vector<int>{0}));
    EXPECT_EQ(model->nodes[3].name, "Arm");
    // The file stores children only, so the parent has to be worked out: Hip, node 2, lists node
    // 3.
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
    // glm takes the column first, so [3][1] is element 13 of the file's matrix.
    EXPECT_FLOAT_EQ(model->skins[0].inverseBindMatrices.at(1)[3][1], -1.0f);

    ASSERT_EQ(model->animations.size(), 1u);
    EXPECT_EQ(model->animations[0].name, "Wave");
    // The model was given no length; 1 is the time of its last key.
    EXPECT_FLOAT_EQ(model->animations[0].length, 1.0f);
    const auto& channel = model->animations[0].channels.at(0);
    EXPECT_EQ(channel.node, 3);
    EXPECT_EQ(channel.path, ModelData::Channel::Path::Rotation);
    EXPECT_FLOAT_EQ(channel.values.at(1).w, 0.7071f);
    EXPECT_EQ(part.mesh.normals.size(), part.mesh.positions.size());
}

// Each spoiled model is a fresh wavingCube with one field changed, so the reason found can come
// from that field alone.
TEST(ModelData, ModelsThatCannotBeReadAreRefusedWithAReason) {
    auto glb = asGlb(wavingCube());
    std::vector<std::uint8_t> truncated(glb.begin(), glb.begin() + static_cast<long>(glb.size() / 2));
    std::string notAModel = "this is not a model at all, only some text";
    tinygltf::Model overrun = wavingCube();
    // Accessor 0 holds the positions, being the first one added. Five thousand corners of 12 bytes
    // would need 60000 bytes, far more than the buffer has.
    overrun.accessors[0].count = 5000;
    tinygltf::Model badChild = wavingCube();
    // The hip becomes its own child, a loop that a plain walk down the tree would not get out of.
    badChild.nodes[2].children = {2};
    tinygltf::Model badJoint = wavingCube();
    // The model has four nodes, so 40 is no node, while 2 stays valid.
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
    // The cuts run 0, 29, 58 and so on, and stop short of the full length, which would be a valid
    // file. As 29 leaves 1 when divided by 4, successive cuts fall on different places within a
    // four-byte word.
    for (std::size_t cut = 0; cut < glb.size(); cut += 29) {
        std::vector<std::uint8_t> prefix(glb.begin(), glb.begin() + static_cast<long>(cut));
        std::string error;
        EXPECT_FALSE(ModelData::loadBinary(prefix, error)) << "cut at " << cut;
    }
}

TEST(ModelData, FilesAreReadByTheirKind) {
    testing_support::TempDir dir;
    auto glb = asGlb(wavingCube());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(dir.path() + "/cube.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
    std::string error;
    EXPECT_TRUE(ModelData::load(dir.path() + "/cube.glb", error)) << error;
    // The same error string serves both failures, so each load has to put its own reason there: a
    // file that does not open and one that does not parse are told apart.
    EXPECT_FALSE(ModelData::load(dir.path() + "/missing.glb", error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
    // The text breaks off where a value is due, so the parser meets the end of the file.
    std::ofstream(dir.path() + "/broken.gltf") << "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [{\"mesh\": ";
    EXPECT_FALSE(ModelData::load(dir.path() + "/broken.gltf", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

namespace {

// A square of four corners whose places are normalised shorts scaled by its node (as a
// quantising exporter writes them), with picture coordinates in normalised bytes and a
// picture placed by a texture transform.
tinygltf::Model quantisedSquare() {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.buffers.emplace_back();
    // A normalised short is divided by 32767, so the square runs from -1 to 1 on both axes.
    std::vector<std::int16_t> positions{-32767, -32767, 0, 32767, -32767, 0, 32767, 32767, 0, -32767, 32767, 0};
    // Byte 255 stands for 1. The lower left corner has (0, 1) because glTF counts v downwards from
    // the top of the picture.
    std::vector<std::uint8_t> uvs{0, 255, 255, 255, 255, 0, 0, 0};
    std::vector<std::int8_t> normals{0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127};
    std::vector<std::uint8_t> indices{0, 1, 2, 0, 2, 3};
    tinygltf::Primitive primitive;
    primitive.attributes["POSITION"] = addAccessor(model, positions, TINYGLTF_COMPONENT_TYPE_SHORT, TINYGLTF_TYPE_VEC3, 4);
    // This has to come before the next addAccessor, which puts another accessor last. Without the
    // flag the corner would be read as -32767 instead of -1.
    model.accessors.back().normalized = true;
    primitive.attributes["NORMAL"] = addAccessor(model, normals, TINYGLTF_COMPONENT_TYPE_BYTE, TINYGLTF_TYPE_VEC3, 4);
    model.accessors.back().normalized = true;
    primitive.attributes["TEXCOORD_0"] = addAccessor(model, uvs, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC2, 4);
    model.accessors.back().normalized = true;
    // Indices are plain whole numbers, so this accessor is left without the normalised flag.
    primitive.indices = addAccessor(model, indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_SCALAR, 6);
    primitive.material = 0;
    model.meshes.emplace_back();
    model.meshes[0].primitives.push_back(primitive);
    tinygltf::Material material;
    auto& info = material.pbrMetallicRoughness.baseColorTexture;
    info.index = 0;
    // The transform travels as a generic JSON object, so the names offset and scale and the order
    // of the two numbers have to match the extension.
    tinygltf::Value::Object transform{{"offset", tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(0.5), tinygltf::Value(0.25)})},
                                      {"scale", tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(2.0), tinygltf::Value(3.0)})}};
    info.extensions["KHR_texture_transform"] = tinygltf::Value(transform);
    model.materials.push_back(material);
    // No minifying filter is set, which leaves the choice to the loader's default.
    tinygltf::Sampler sampler;
    sampler.wrapS = TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT;
    sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    model.samplers.push_back(sampler);
    // The texture has a sampler but no picture yet; a test that wants one sets its source and adds
    // the image.
    tinygltf::Texture texture;
    texture.sampler = 0;
    model.textures.push_back(texture);
    model.nodes.emplace_back();
    model.nodes[0].mesh = 0;
    // The scale belongs to the node. The corners must still come out between -1 and 1, with the 2
    // kept apart from them.
    model.nodes[0].scale = {2, 2, 2};
    model.extensionsUsed = {"KHR_mesh_quantization", "KHR_texture_transform"};
    // Quantisation is listed as required because a reader without it would misread the corners;
    // the texture transform is merely listed as used.
    model.extensionsRequired = {"KHR_mesh_quantization"};
    model.scenes.emplace_back();
    model.scenes[0].nodes = {0};
    return model;
}

}  // namespace

TEST(ModelData, QuantisedCornersAndATextureTransformAreReadAsTheyMean) {
    std::string error;
    auto model = ModelData::loadBinary(asGlb(quantisedSquare()), error);
    ASSERT_TRUE(model) << error;
    const auto& mesh = model->meshes.at(0).primitives.at(0).mesh;
    ASSERT_EQ(mesh.positions.size(), 4u);
    EXPECT_FLOAT_EQ(mesh.positions[0].x, -1.0f);
    EXPECT_FLOAT_EQ(mesh.positions[2].y, 1.0f);
    EXPECT_FLOAT_EQ(mesh.normals[1].z, 1.0f);
    // The stored coordinates are the file's own. The texture transform is not worked into them but
    // is kept as a matrix with the material.
    EXPECT_FLOAT_EQ(mesh.uvs[0].y, 1.0f);
    EXPECT_EQ(model->nodes[0].scale, glm::vec3(2, 2, 2));
    const auto& material = model->materials.at(0);
    // Scaled, then moved: the corner (1, 1) of the picture's coordinates reads at (2.5, 3.25).
    glm::vec3 corner = material.uvTransform * glm::vec3(1, 1, 1);
    EXPECT_NEAR(corner.x, 2.5f, 1e-5f);
    EXPECT_NEAR(corner.y, 3.25f, 1e-5f);
    EXPECT_EQ(material.sampling.wrapS, engine::TextureSampling::Wrap::MirroredRepeat);
    EXPECT_EQ(material.sampling.wrapT, engine::TextureSampling::Wrap::ClampToEdge);
    EXPECT_EQ(material.sampling.magnify, engine::TextureSampling::Magnify::Nearest);
    EXPECT_EQ(material.sampling.minify, engine::TextureSampling::Minify::LinearMipmapLinear) << "the file says none: glTF's own";
}

TEST(ModelData, ASparseMorphTargetMovesOnlyTheCornersItLists) {
    tinygltf::Model model = wavingCube();
    // Corners 3 and 5 lifted; every other offset is zero (the target has no view of its own).
    std::vector<std::uint16_t> listed{3, 5};
    std::vector<float> offsets{0, 1, 0, 0, 2, 0};
    // These two accessors are added for the sake of their views, which the sparse accessor below
    // then points at.
    int where = addAccessor(model, listed, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 2);
    int what = addAccessor(model, offsets, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 2);
    // With no view set, the target starts as 24 zero offsets, and the sparse part then replaces
    // two of them.
    tinygltf::Accessor target;
    target.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    target.type = TINYGLTF_TYPE_VEC3;
    target.count = 24;
    target.sparse.isSparse = true;
    target.sparse.count = 2;
    // The two lists take their fields in different orders: the indices begin with the byte offset,
    // the values with the view.
    target.sparse.indices = {0, model.accessors[static_cast<std::size_t>(where)].bufferView, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT};
    target.sparse.values = {model.accessors[static_cast<std::size_t>(what)].bufferView, 0};
    model.accessors.push_back(target);
    // A morph target maps an attribute's name to its accessor, here the one just added.
    model.meshes[0].primitives[0].targets.push_back({{"POSITION", static_cast<int>(model.accessors.size() - 1)}});
    model.meshes[0].weights = {0.5};
    std::string error;
    auto read = ModelData::loadBinary(asGlb(model), error);
    ASSERT_TRUE(read) << error;
    const auto& targets = read->meshes[0].primitives[0].mesh.targets;
    ASSERT_EQ(targets.size(), 1u);
    ASSERT_EQ(targets[0].positions.size(), 24u);
    EXPECT_EQ(targets[0].positions[3], glm::vec3(0, 1, 0));
    EXPECT_EQ(targets[0].positions[5], glm::vec3(0, 2, 0));
    EXPECT_EQ(targets[0].positions[4], glm::vec3(0));
    EXPECT_EQ(read->meshes[0].weights, (std::vector<float>{0.5f}));

    // A sparse accessor that lists a corner past its last is refused.
    model.accessors.back().count = 4;
    // With a count of 4 the last corner is 3, so the listed 5 lies beyond it, although both views
    // still hold their data.
    EXPECT_FALSE(ModelData::loadBinary(asGlb(model), error));
    EXPECT_NE(error.find("past its last"), std::string::npos) << error;
}

TEST(ModelData, AFileThatNeedsAnExtensionThisAppDoesNotReadSaysWhich) {
    tinygltf::Model needing = wavingCube();
    // Nothing in the cube is really compressed: the name in the required list is enough for the
    // refusal.
    needing.extensionsRequired = {"EXT_meshopt_compression"};
    std::string error;
    EXPECT_FALSE(ModelData::loadBinary(asGlb(needing), error));
    EXPECT_NE(error.find("EXT_meshopt_compression"), std::string::npos) << error;
    EXPECT_NE(error.find("export the model without it"), std::string::npos) << error;
    // Pictures in a format of their own are left out, with a warning, and the rest is read.
    needing.extensionsRequired = {"KHR_texture_basisu"};
    auto read = ModelData::loadBinary(asGlb(needing), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->warnings.size(), 1u);
    EXPECT_NE(read->warnings[0].find("KHR_texture_basisu"), std::string::npos);
}

TEST(ModelData, ATextModelReadsItsBufferAndPicturesBesideItAndNothingOutsideItsSource) {
    tinygltf::Model model = quantisedSquare();
    model.buffers[0].uri = "parts/square.bin";
    // These bytes are copied to stand for the file beside the model; the byte length written into
    // the JSON below is theirs too.
    std::vector<std::uint8_t> buffer = model.buffers[0].data;
    // Two by two pixels of four bytes are the 16 values, encoded as a real PNG so that the loader
    // can decode it.
    std::vector<std::uint8_t> png = engine::Picture{2, 2, std::vector<std::uint8_t>(16, 200)}.encodePng();
    tinygltf::Image image;
    // The name is percent-encoded in the model, while the map below has it with a space: the
    // loader must decode it before asking.
    image.uri = "parts/look%20here.png";
    model.images.push_back(image);
    model.textures[0].source = 0;
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    ASSERT_TRUE(writer.WriteGltfSceneToStream(&model, out, false, false));
    // What the writer put into the text as data stays out: the files beside it stand for it.
    auto text = nlohmann::json::parse(out.str());
    text["buffers"][0] = {{"uri", "parts/square.bin"}, {"byteLength", buffer.size()}};
    text["images"][0] = {{"uri", "parts/look%20here.png"}};
    std::string json = text.dump();
    std::vector<std::uint8_t> bytes(json.begin(), json.end());
    std::map<std::string, std::vector<std::uint8_t>> files{{"files/parts/square.bin", buffer}, {"files/parts/look here.png", png}};
    std::vector<std::string> asked;
    // Stands in for the storage beside the model. It is asked for a path joined from the model's
    // folder and the decoded name, notes it even when there is no such file, and gives a reason
    // when it returns false.
    auto beside = [&](const std::string& path, std::vector<std::uint8_t>& into, std::string& why) {
        asked.push_back(path);
        auto it = files.find(path);
        if (it == files.end()) {
            why = "none";
            return false;
        }
        into = it->second;
        return true;
    };
    std::string error;
    auto read = ModelData::read(bytes, "files/model.gltf", beside, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->meshes.at(0).primitives.at(0).mesh.positions.size(), 4u);
    ASSERT_EQ(read->images.size(), 1u);
    EXPECT_EQ(read->images[0].width, 2);
    EXPECT_EQ(read->materials[0].image, 0);

    // A name that climbs out of the model's source is never asked for.
    text["buffers"][0]["uri"] = "../../../etc/passwd";
    json = text.dump();
    // Emptied so that the checks below see the paths of the next read alone.
    asked.clear();
    EXPECT_FALSE(ModelData::read(std::vector<std::uint8_t>(json.begin(), json.end()), "files/model.gltf", beside, error));
    for (const auto& path : asked) EXPECT_EQ(path.find(".."), std::string::npos) << path;
    // Also catches a path that was resolved before asking and so no longer contains dots.
    EXPECT_TRUE(std::none_of(asked.begin(), asked.end(), [](const std::string& p) { return p.find("passwd") != std::string::npos; }));
    // A missing picture is left out with a warning; the model is read.
    files.erase("files/parts/look here.png");
    // The buffer's name is put right again, which leaves the missing picture as the one thing
    // wrong.
    text["buffers"][0]["uri"] = "parts/square.bin";
    json = text.dump();
    read = ModelData::read(std::vector<std::uint8_t>(json.begin(), json.end()), "files/model.gltf", beside, error);
    ASSERT_TRUE(read) << error;
    // Minus one means no picture, so the material stays usable without it.
    EXPECT_EQ(read->materials[0].image, -1);
    ASSERT_EQ(read->warnings.size(), 1u);
    EXPECT_NE(read->warnings[0].find("picture"), std::string::npos) << read->warnings[0];
}
