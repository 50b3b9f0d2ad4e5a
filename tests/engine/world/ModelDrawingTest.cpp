// Models as publishers' tools write them, made by our own model maker with the feature each
// test names, read as the app reads them and drawn headless: each checked by its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshShapes.h"
#include "engine/storage/BundleLoad.h"
#include "engine/storage/BundleObjects.h"
#include "engine/storage/ContentBundle.h"
#include "engine/storage/ContentBundleWriter.h"
#include "engine/storage/Picture.h"
#include "engine/world/VectorAnimation.h"
#include "engine/world/AnimationPlayer.h"
#include "engine/world/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/ModelInstance.h"
#include "tests/support/EngineRig.h"
#include "tests/support/WorldPicture.h"
#include "tools/LottieMaker.h"
#include "tools/ModelMaker.h"

using engine::ModelData;
using testing_support::WorldPicture;

namespace {

constexpr int kSize = 64;
// The camera's background as it comes out in the picture; a pixel that differs from it is taken as
// covered by a model.
const WorldPicture::Pixel kBlack{0, 0, 0, 255};

// A picture whose left half is red and right half blue.
std::vector<std::uint8_t> halvesPicture() {
    // Filled with 255 so that alpha is already opaque; the loop writes the three colours only.
    engine::Picture picture{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = &picture.rgba[static_cast<std::size_t>((y * 8 + x) * 4)];
            p[0] = x < 4 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 4 ? 0 : 255;
        }
    return picture.encodePng();
}

// A cube whose k-th face has its picture coordinates from k to k + 1 across: repeated, every
// face shows the whole picture; held at its edges, only the first would.
ModelMaker::Part spreadCube() {
    engine::MeshData cube = engine::MeshShapes::cube(1);
    // Four corners to a face, so the whole-number division gives the face: corners 0 to 3 add 0,
    // corners 4 to 7 add 1, corners 20 to 23 add 5.
    for (std::size_t i = 0; i < cube.uvs.size(); ++i) cube.uvs[i].x += static_cast<float>(i / 4);
    ModelMaker::Part part{"Box", cube, {1, 1, 1, 1}};
    part.picture = halvesPicture();
    // Unlit, so that the picture's red and blue reach the pixels without shading and can be
    // compared with fixed limits.
    part.unlit = true;
    return part;
}

// Reads a written model back through the app's reader. Files the model refers to are served from
// the maker's map in memory, and one that is not in the map is reported as missing. The result is
// null when reading fails.
std::shared_ptr<const ModelData> read(const ModelMaker::Written& written, bool text = false) {
    std::string why;
    auto beside = [&](const std::string& path, std::vector<std::uint8_t>& bytes, std::string& missing) {
        auto it = written.beside.find(path);
        if (it == written.beside.end()) {
            missing = "none";
            return false;
        }
        bytes = it->second;
        return true;
    };
    auto model = ModelData::read(written.model, text ? "model.gltf" : "model.glb", beside, why);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which this function may
    // not do. The reason is printed and the caller gets null.
    EXPECT_TRUE(model) << why;
    return model ? std::make_shared<const ModelData>(std::move(*model)) : nullptr;
}

// Depth first, an object before its children, so of several with the same name the first met on
// that walk is given; null when there is none.
engine::GameObject* findUnder(engine::GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (auto* child : root.children())
        if (auto* found = findUnder(*child, name)) return found;
    return nullptr;
}

// A scene with a camera `distance` before the origin, looking at it, and a holder for models.
class ModelDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        rig.loadScene("S", [this](engine::Scene& scene) {
            auto& cameraObject = scene.createObject("Camera");
            cameraObject.setTag("MainCamera");
            cameraObject.transform().setLocalPosition({0, 0, 2});
            camera = &cameraObject.addComponent<engine::Camera>();
            camera->backgroundColour = {0, 0, 0, 1};
            holder = &scene.createObject("Holder");
        });
        picture = std::make_unique<WorldPicture>(rig.engine(), kSize, kSize);
        // A fatal failure in SetUp keeps the test's body from running, so no test draws with a
        // picture that is not ready.
        ASSERT_TRUE(picture->ready());
    }
    // As a tree places it: its fields in before it is set up.
    engine::GameObject& place(const std::shared_ptr<const ModelData>& model,
                              const std::shared_ptr<const engine::AnimatorController>& controller = nullptr) {
        auto& object = rig.engine().createObject("Model", holder);
        object.setActive(false);
        // Without a controller no animator is added, and the model then starts its own clips; the
        // test of unnamed clips needs both cases.
        if (controller) object.addComponent<engine::Animator>().controller = controller;
        object.addComponent<engine::ModelInstance>().model = model;
        object.setActive(true);
        // One frame, so that the model's objects are there when the caller looks for them or turns
        // them.
        rig.frames(1);
        return object;
    }
    // Rows of the middle column that are not the background.
    int coveredRows() const {
        // The height in pixels of whatever crosses the middle column, so a shape must stand at the
        // centre to be measured.
        int n = 0;
        for (int y = 0; y < kSize; ++y) n += picture->is(kSize / 2, y, kBlack, 6) ? 0 : 1;
        return n;
    }

    // Declared before the picture, so it is destroyed after it: the picture is made on this rig's
    // engine.
    testing_support::EngineRig rig;
    engine::Camera* camera = nullptr;
    engine::GameObject* holder = nullptr;
    std::unique_ptr<WorldPicture> picture;
};

}  // namespace

TEST_F(ModelDrawing, ARepeatingPictureShowsWholeOnEveryFaceAndAHeldOneOnlyOnTheFirst) {
    for (bool held : {false, true}) {
        ModelMaker::Part cube = spreadCube();
        cube.clampPicture = held;
        engine::GameObject& model = place(read(ModelMaker::writeModel({"Root", {cube}, {}})));
        // Each face turned towards the camera in its turn: its left half red, its right half blue.
        const engine::Vec3 faces[] = {{0, 0, 0}, {0, 180, 0}, {0, -90, 0}, {0, 90, 0}, {90, 0, 0}, {-90, 0, 0}};
        // Counts the turns at which the whole picture is seen. Held at its edges, a face whose
        // coordinates run from 1 to 2 takes the picture's right edge all over and is blue on both
        // sides, so only the face from 0 to 1 counts.
        int whole = 0;
        for (const auto& turn : faces) {
            model.transform().setLocalEulerAngles(turn);
            picture->draw();
            // Eight pixels to each side of the middle: well inside the face and clear of the seam
            // between the colours.
            auto left = picture->at(kSize / 2 - 8, kSize / 2), right = picture->at(kSize / 2 + 8, kSize / 2);
            whole += left[0] > 200 && left[2] < 50 && right[2] > 200 && right[0] < 50 ? 1 : 0;
        }
        EXPECT_EQ(whole, held ? 1 : 6) << (held ? "held at its edges" : "repeated");
        // Destroyed, and a frame run, before the second round, so that the two cubes are not drawn
        // over each other.
        rig.engine().destroy(model);
        rig.frames(1);
    }
}

TEST_F(ModelDrawing, AMorphTargetsWeightAnimatedMovesItsShape) {
    // A square whose top corners the target lifts by its own height.
    engine::MeshData square = engine::MeshShapes::quad(0.5f, 0.5f);
    engine::MeshData::MorphTarget lift;
    // A target holds offsets from the corners' places, not new places: 0.5 up for the two top
    // corners, nothing for the bottom ones.
    for (const auto& p : square.positions) lift.positions.push_back({0, p.y > 0 ? 0.5f : 0.0f, 0});
    square.targets.push_back(lift);
    ModelMaker::Part part{"Square", square, {1, 1, 1, 1}};
    part.unlit = true;
    // Lowered by a quarter, the square runs from -0.5 to 0 at rest and from -0.5 to 0.5 when
    // grown, so it stays in view and centred at its tallest.
    part.at = {0, -0.25f, 0};
    // A key's first number is the weight of the first target: 0 at the start, 1 after a second.
    ModelMaker::Clip grow{"grow", {{0, ModelMaker::Track::Path::Weights, {0, 1}, {{0, 0, 0, 0}, {1, 0, 0, 0}}}}};
    auto model = read(ModelMaker::writeModel({"Root", {part}, {grow}}));
    ASSERT_EQ(model->meshes.at(0).primitives.at(0).mesh.targets.size(), 1u);
    auto* player = place(model).getComponentInChildren<engine::AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->play("grow"));
    // sample() puts the clip's pose on the objects at once, so each height is drawn at an exact
    // time with no frames run between. The clip has to be chosen by play() first.
    player->sample(0);
    picture->draw();
    int rest = coveredRows();
    player->sample(0.5);
    picture->draw();
    int half = coveredRows();
    player->sample(1);
    picture->draw();
    int grown = coveredRows();
    EXPECT_GT(rest, 10);
    // Multiplied before dividing, as these are whole numbers: 14 rows at rest give 21 half way and
    // 28 at the end.
    EXPECT_NEAR(half, rest * 3 / 2, 2) << "half way: half the target's lift";
    EXPECT_NEAR(grown, rest * 2, 2) << "the whole target: twice as tall";
}

TEST_F(ModelDrawing, CornerColoursAreDrawnWithinAFewLevels) {
    engine::MeshData square = engine::MeshShapes::quad(1, 1);
    square.colours.assign(square.positions.size(), {0.2f, 0.6f, 0.9f, 1});
    ModelMaker::Part part{"Square", square, {1, 1, 1, 1}};
    part.unlit = true;
    place(read(ModelMaker::writeModel({"Root", {part}, {}})));
    picture->draw();
    // The colours times 255: 0.2 gives 51, 0.6 gives 153 and 0.9 gives 229.5, so 230. The part is
    // white and unlit, so the corner colours must come through unchanged.
    EXPECT_TRUE(picture->is(kSize / 2, kSize / 2, {51, 153, 230, 255}, 3))
        << picture->at(kSize / 2, kSize / 2)[0] << " " << picture->at(kSize / 2, kSize / 2)[1] << " "
        << picture->at(kSize / 2, kSize / 2)[2];
}

TEST_F(ModelDrawing, AMeshWithoutNormalsIsShadedFacetedAsIfItHadItsFacesNormals) {
    engine::GameObject* shown[2] = {};
    std::vector<WorldPicture::Pixel> seen[2];
    for (int withNormals = 0; withNormals < 2; ++withNormals) {
        engine::MeshData box = ModelMaker::box({0.8f, 0.8f, 0.8f});
        // The first round drops the normals; the second keeps them and gives the picture to
        // compare with.
        if (!withNormals) box.normals.clear();
        ModelMaker::Part part{"Box", box, {0.8f, 0.8f, 0.8f, 1}};
        auto model = read(ModelMaker::writeModel({"Root", {part}, {}}));
        if (!withNormals) {
            // A corner shared by triangles can hold only one normal, while faceted shading needs
            // one for each face. So the reader gives each index a corner of its own: twelve
            // triangles make 36 positions.
            EXPECT_EQ(model->meshes[0].primitives[0].mesh.positions.size(), box.indices.size()) << "a corner a triangle's each";
        }
        shown[withNormals] = &place(model);
        // Turned about two axes so that three faces are seen at once, which the count of shades
        // below relies on.
        shown[withNormals]->transform().setLocalEulerAngles({25, 35, 0});
        picture->draw();
        // Every fourth pixel each way, 256 in all, taken in the same order in both rounds so that
        // they can be compared by index.
        for (int y = 0; y < kSize; y += 4)
            for (int x = 0; x < kSize; x += 4) seen[withNormals].push_back(picture->at(x, y));
        rig.engine().destroy(*shown[withNormals]);
        rig.frames(1);
    }
    int different = 0, shades = 0;
    std::vector<int> levels;
    for (std::size_t i = 0; i < seen[0].size(); ++i) {
        different += std::abs(seen[0][i][0] - seen[1][i][0]) > 3 ? 1 : 0;
        // Zero is the background and would otherwise count as a shade.
        if (seen[0][i][0] > 0) levels.push_back(seen[0][i][0]);
    }
    std::sort(levels.begin(), levels.end());
    // unique() joins only neighbours, so the levels are sorted first. Levels less than 8 apart
    // count as one shade: 60, 62, 120, 180 leave three.
    levels.erase(std::unique(levels.begin(), levels.end(), [](int a, int b) { return std::abs(a - b) < 8; }), levels.end());
    shades = static_cast<int>(levels.size());
    EXPECT_EQ(different, 0) << "the same as the box with its own normals";
    EXPECT_GE(shades, 3) << "three faces seen, three shades: not a flat silhouette";
}

TEST_F(ModelDrawing, EachSkinIsPlacedByItsOwnJointsAlsoPastTheFortyEighth) {
    // A chain of 60 joints on the left holding a box at its top, two joints on the right.
    ModelMaker::Rig tall, small;
    // Each joint's place is relative to its parent, and -1 means no parent. The first stands at
    // -0.3 and the other 59 add 0.01 each, so the last is at -0.3 + 0.59 = 0.29, the middle of the
    // box it holds.
    for (int i = 0; i < 60; ++i)
        tall.bones.push_back({"Tall" + std::to_string(i), i - 1, i == 0 ? glm::vec3(-0.5f, -0.3f, 0) : glm::vec3(0, 0.01f, 0)});
    tall.parts.push_back({{"TallBox", ModelMaker::box({0.3f, 0.3f, 0.3f}), {1, 1, 1, 1}, {-0.5f, 0.29f, 0}}, 59});
    small.bones = {{"Small0", -1, {0.5f, -0.3f, 0}}, {"Small1", 0, {0, 0.3f, 0}}};
    // Held by this rig's own joint 1, which stands at -0.3 + 0.3 = 0. The number is a place in
    // this rig's list, so it must not be looked up among the tall chain's joints.
    small.parts.push_back({{"SmallBox", ModelMaker::box({0.3f, 0.3f, 0.3f}), {1, 1, 1, 1}, {0.5f, 0, 0}}, 1});
    std::string why;
    auto read = ModelData::loadBinary(ModelMaker::writeRiggedGlb("Pair", std::vector<ModelMaker::Rig>{tall, small}), why);
    ASSERT_TRUE(read) << why;
    ASSERT_EQ(read->skins.size(), 2u);
    auto model = std::make_shared<const ModelData>(std::move(*read));
    engine::GameObject& placed = place(model);
    picture->draw();
    // Where each box is seen: around (x, y) from the bottom left, on the 64-pixel picture.
    auto covered = [&](int x, int y) { return !picture->is(x, y, kBlack, 6); };
    // Points inside the boxes: half a unit to the side is about 13 pixels here, and the tall box's
    // middle at 0.29 is about 9 pixels up.
    int left = kSize / 2 - 13, right = kSize / 2 + 13, upper = kSize / 2 + 9, lower = kSize / 2;
    EXPECT_TRUE(covered(left, upper)) << "the box of the 60th joint, at its top";
    EXPECT_TRUE(covered(right, lower)) << "the box of the other skin";
    // Corners moved by another skin's joints, or by none, would stretch triangles across this
    // strip.
    EXPECT_EQ(picture->differing(kBlack, kSize / 2 - 4, 0, 8, kSize), 0) << "nothing between them, nothing stray";
    EXPECT_EQ(picture->differing(kBlack, 0, 0, kSize, 12), 0) << "nothing below them";
    // Its last joint moves its box, and only its box.
    engine::GameObject* last = findUnder(placed, "Tall59");
    ASSERT_NE(last, nullptr);
    // Replaces the step of 0.01 from the joint's parent, which stands at 0.28: the joint goes to
    // 0.03, so the box drops by 0.26. Its old top is then empty, and the box reaches just below
    // the middle.
    last->transform().setLocalPosition({0, -0.25f, 0});
    picture->draw();
    EXPECT_FALSE(covered(left, upper + 4)) << "moved down";
    EXPECT_TRUE(covered(left, lower - 2));
    EXPECT_TRUE(covered(right, lower));
}

TEST_F(ModelDrawing, UnnamedClipsSplitOverJointsPlayTogetherAndAModelNoAnimatorDrivesLoopsThem) {
    // Three joints, each moved sideways by a clip of its own without a name.
    ModelMaker::Rig rig3;
    std::vector<ModelMaker::Clip> clips;
    for (int i = 0; i < 3; ++i) {
        // All three joints are roots, at heights -0.3, 0 and 0.3, so no clip moves a box that is
        // not its own.
        rig3.bones.push_back({"Joint" + std::to_string(i), -1, {0, 0.3f * static_cast<float>(i) - 0.3f, 0}});
        rig3.parts.push_back(
            {{"Box" + std::to_string(i), ModelMaker::box({0.1f, 0.1f, 0.1f}), {1, 1, 1, 1}, {0, 0.3f * static_cast<float>(i) - 0.3f, 0}},
             i});
        // From 0 to 0.4 to the right in one second, with an empty name. Were only one of the clips
        // played, the other two boxes would stay in the middle column.
        rig3.clips.push_back({"", {{i, ModelMaker::Track::Path::Translation, {0, 1}, {{0, 0, 0, 0}, {0.4f, 0, 0, 0}}}}});
    }
    std::string why;
    auto read = ModelData::loadBinary(ModelMaker::writeRiggedGlb("Split", rig3), why);
    ASSERT_TRUE(read) << why;
    ASSERT_EQ(read->animations.size(), 3u);
    // A clip with no name gets one from its index, which a controller's state can then refer to,
    // as "Animation1" below.
    EXPECT_EQ(read->animations[2].name, "Animation2") << "named by its place";
    auto model = std::make_shared<const ModelData>(std::move(*read));
    // Placed with no animator: it plays all of them, looping.
    engine::GameObject& placed = place(model);
    auto* player = placed.getComponentInChildren<engine::AnimationPlayer>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPlaying());
    rig.frames(30);  // half a second
    picture->draw();
    // All three boxes moved a fifth of a unit to the right: the middle column is empty.
    EXPECT_EQ(picture->differing(kBlack, kSize / 2 - 2, 0, 4, kSize), 0);
    int moved = 0;
    for (int i = 0; i < 3; ++i) {
        // Boxes 0.3 apart are about 8 pixels apart, so the rows are 24, 32 and 40; a fifth of a
        // unit to the right is about 6 pixels.
        int y = kSize / 2 + (i - 1) * 8;
        moved += !picture->is(kSize / 2 + 6, y, kBlack, 6) ? 1 : 0;
    }
    EXPECT_EQ(moved, 3);
    rig.frames(60);  // past their end: around again, half way
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* joint = findUnder(placed, "Joint" + std::to_string(i));
        ASSERT_NE(joint, nullptr);
        // A second and a half into clips of one second: looping gives 0.4 * 0.5 = 0.2, where a
        // clip held at its end would give 0.4.
        EXPECT_NEAR(joint->transform().localPosition().x, 0.2f, 0.02f) << "looping, not held at its end";
    }

    // An animator's state may play them all at once too.
    auto controller = engine::AnimatorController::parse(
        nlohmann::json::parse(
            R"({"states": [{"name": "all", "clip": "*", "length": 1}, {"name": "one", "clip": "Animation1", "length": 1}]})"),
        why);
    ASSERT_TRUE(controller) << why;
    engine::GameObject& driven = place(model, controller);
    // A quarter of a second: the joints should be near 0.1, clear of the limit of 0.05 below.
    rig.frames(15);
    auto* drivenPlayer = driven.getComponentInChildren<engine::AnimationPlayer>();
    ASSERT_NE(drivenPlayer, nullptr);
    EXPECT_NEAR(drivenPlayer->length(), 1.0f, 1e-4f);
    int drivenMoved = 0;
    // Counted on this model's own objects and not in the picture, as the model placed first is
    // still in the scene and moving. Its one root is the holder's first child, with the joints
    // right under it.
    for (auto* child : driven.children()[0]->children())
        if (child->name().rfind("Joint", 0) == 0 && child->transform().localPosition().x > 0.05f) ++drivenMoved;
    EXPECT_EQ(drivenMoved, 3) << "the state's clip \"*\": every clip";
}

TEST_F(ModelDrawing, APrimitiveOfLinesIsLeftOutWithAWarningAndTheRestIsDrawn) {
    ModelMaker::Part square{"Square", engine::MeshShapes::quad(1, 1), {1, 1, 1, 1}};
    square.unlit = true;
    ModelMaker::Part outline{"Outline", engine::MeshShapes::quad(1.6f, 1.6f), {1, 0, 0, 1}};
    outline.lines = true;
    auto model = read(ModelMaker::writeModel({"Root", {square, outline}, {}}));
    ASSERT_EQ(model->warnings.size(), 1u);
    // The warning has to say both what was left out and in which part, or whoever made the model
    // could not find it.
    EXPECT_NE(model->warnings[0].find("lines"), std::string::npos) << model->warnings[0];
    EXPECT_NE(model->warnings[0].find("Outline"), std::string::npos) << model->warnings[0];
    std::vector<std::string> logged;
    // Listening starts before the model is placed, as the warning is logged during place().
    rig.engine().trace().listen([&](const nlohmann::ordered_json& line) {
        if (line["event"] == "log" && line["level"] == "warning") logged.push_back(line["text"]);
    });
    place(model);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("left out"), std::string::npos) << logged[0];
    picture->draw();
    EXPECT_TRUE(picture->is(kSize / 2, kSize / 2, {255, 255, 255, 255}, 3));
}

TEST_F(ModelDrawing, ADracoCompressedModelIsDrawnAsItsPlainCopy) {
    ModelMaker::Part cube = spreadCube();
    std::vector<WorldPicture::Pixel> seen[2];
    for (int draco = 0; draco < 2; ++draco) {
        // The same cube written twice, the second time compressed; the other settings are alike,
        // so a difference in the pictures comes from the compression.
        auto written = ModelMaker::writeModel({"Root", {cube}, {}}, true, draco == 1);
        auto model = read(written);
        ASSERT_TRUE(model);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(model->warnings.empty()) << model->warnings.front();
        engine::GameObject& placed = place(model);
        placed.transform().setLocalEulerAngles({20, 30, 0});
        picture->draw();
        // Every second pixel each way: 1024 samples a picture.
        for (int y = 0; y < kSize; y += 2)
            for (int x = 0; x < kSize; x += 2) seen[draco].push_back(picture->at(x, y));
        rig.engine().destroy(placed);
        rig.frames(1);
    }
    // Red and blue differences are added up, as the picture has no green. A sample counts only
    // above 60, which lets small shifts in colour pass but not a swap of red for blue.
    int differing = 0;
    for (std::size_t i = 0; i < seen[0].size(); ++i)
        differing += std::abs(seen[0][i][0] - seen[1][i][0]) + std::abs(seen[0][i][2] - seen[1][i][2]) > 60 ? 1 : 0;
    EXPECT_LE(differing, 8) << "at most a few edge pixels, from the compression's rounding";
}

TEST_F(ModelDrawing, ATextModelWithItsFilesAndAnAnimationNamedJsonComeFromABundle) {
    testing_support::TempDir dir;
    // Written as text this time, with the data it refers to in files of their own, named after
    // "cube".
    auto written = ModelMaker::writeModel({"Root", {spreadCube()}, {}}, false, false, "cube");
    engine::ContentBundleWriter writer;
    writer.addAsset("content", nlohmann::json::parse(R"({"name": "content", "children": [
        {"name": "Box", "components": [{"type": "Model", "fields": {"model": {"asset": "files/cube.gltf"}}}]},
        {"name": "Friend", "position": [0, 0, -50],
         "components": [{"type": "SpriteRenderer"}, {"type": "VectorAnimationPlayer", "fields": {"clip": {"asset": "files/friend.json"}}}]}]})"));
    writer.addFile("files/cube.gltf", written.model);
    // Put in the same folder as the model, since the model names them relative to itself.
    for (const auto& [name, bytes] : written.beside) writer.addFile("files/" + name, bytes);
    std::string friendText = LottieMaker::friendAnimation({1, 1, 0, 1}).dump();
    writer.addFile("files/friend.json", {friendText.begin(), friendText.end()});
    std::string why;
    ASSERT_TRUE(writer.write(dir.path() + "/c.bundle", why)) << why;
    auto bundle = engine::ContentBundle::open(dir.path() + "/c.bundle", why);
    ASSERT_TRUE(bundle) << why;
    auto asset = engine::BundleLoad::loadNow(*bundle, "content", rig.engine().assetTypes(), why);
    ASSERT_TRUE(asset) << why;
    // Each file must arrive as the type its component's field takes. A name ending in .json does
    // not by itself say that the file is an animation.
    EXPECT_EQ(asset->files.at("files/cube.gltf").type, std::type_index(typeid(ModelData)));
    EXPECT_EQ(asset->files.at("files/friend.json").type, std::type_index(typeid(engine::VectorClip)));
    engine::GameObject& content = engine::BundleObjects::instantiate(rig.engine(), *asset, holder);
    // The components get a frame to set themselves up before the picture and the player are looked
    // at.
    rig.frames(1);
    picture->draw();
    auto left = picture->at(kSize / 2 - 8, kSize / 2), right = picture->at(kSize / 2 + 8, kSize / 2);
    EXPECT_TRUE(left[0] > 200 && left[2] < 50 && right[2] > 200 && right[0] < 50) << "its picture, read from the bundle";
    auto* player = findUnder(content, "Friend")->getComponent<engine::VectorAnimationPlayer>();
    ASSERT_TRUE(player && player->clip);
    EXPECT_TRUE(player->isPlaying());
}
