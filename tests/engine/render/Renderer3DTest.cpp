/*
 * Renders small scenes into a 64 x 64 offscreen target and checks single pixels, covered widths
 * and counters against values worked out by hand. A test uploads a mesh, points one or more draws
 * at it and calls the fixture's render, which binds the target, draws and reads the pixels back.
 * Later checks look at that copy, so they describe the latest picture read. The mesh refusals at
 * the end work without rendering, through the returned null and the reason.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/EglContext.h"
#include "engine/render/Framebuffer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/Renderer3D.h"
#include "engine/render/YuvTexture.h"

using engine::Camera3D;
using engine::Color;
using engine::MeshDraw;

namespace {

using Pixel = std::array<int, 4>;
// Opaque black. Coverage is measured as anything other than this colour, so a mesh that is itself
// drawn black would count as missing.
const Color kBackdrop{0, 0, 0, 1};

// A GL ES 3 context without a display, a 64 x 64 target and a 3D renderer.
class Renderer3DTest : public ::testing::Test {
protected:
    // The context comes first because the target and the renderer make GL objects in it. A failed
    // ASSERT here leaves SetUp, and the test body is then not run.
    void SetUp() override {
        std::string error;
        context = engine::EglContext::create(error);
        ASSERT_TRUE(context) << error;
        target = std::make_unique<engine::Framebuffer>(kSize, kSize);
        renderer = engine::Renderer3D::create(error);
        ASSERT_TRUE(renderer) << error;
    }
    // A draw keeps a plain pointer to its mesh, so the caller must hold the returned owner until
    // rendering is done. After a failed upload the result is null.
    std::unique_ptr<engine::Mesh> upload(const engine::MeshData& data) {
        std::string error;
        auto mesh = engine::Mesh::upload(data, error);
        EXPECT_TRUE(mesh) << error;
        return mesh;
    }
    // A camera on the +Z axis at this distance, looking at the origin.
    static Camera3D lookingFromFront(float distance, Camera3D::Projection projection = Camera3D::Projection::Perspective) {
        Camera3D camera;
        camera.projection = projection;
        // Half the height of an orthographic view, which makes it 4 units high and gives 16 pixels
        // to a unit.
        camera.orthographicSize = 2;
        camera.clearColour = kBackdrop;
        camera.view = glm::lookAt(glm::vec3(0, 0, distance), glm::vec3(0), glm::vec3(0, 1, 0));
        return camera;
    }
    void render(const Camera3D& camera, const std::vector<MeshDraw>& draws, const engine::Lighting& lighting = {}) {
        target->bind();
        renderer->render(camera, draws, lighting, kSize, kSize);
        pixels = target->readPixels();
    }
    // Column x, row y from the bottom.
    Pixel at(int x, int y) const {
        // Rows are stored from the top, so y is turned round: row 0 is the stored row 63 and
        // starts at byte 63 * 64 * 4 = 16128.
        std::size_t i = (static_cast<std::size_t>(kSize - 1 - y) * kSize + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    bool isBackdrop(int x, int y) const { return at(x, y) == Pixel{0, 0, 0, 255}; }
    // How many pixels of the middle row are not the backdrop.
    int widthOnMiddleRow() const {
        int covered = 0;
        for (int x = 0; x < kSize; ++x) covered += isBackdrop(x, kSize / 2) ? 0 : 1;
        return covered;
    }

    static constexpr int kSize = 64;
    // Members are destroyed in reverse order, so the renderer and the target go while the context
    // still exists. Meshes local to a test body go earlier still.
    std::unique_ptr<engine::EglContext> context;
    std::unique_ptr<engine::Framebuffer> target;
    std::unique_ptr<engine::Renderer3D> renderer;
    std::vector<std::uint8_t> pixels;
};

}  // namespace

TEST_F(Renderer3DTest, ALitCubeSeenFromTheFrontHasItsSilhouetteWhereTheProjectionSays) {
    auto cube = upload(engine::MeshShapes::cube(2));
    MeshDraw draw;
    draw.mesh = cube.get();
    draw.baseColour = {0.5f, 0.5f, 0.5f, 1};
    engine::Lighting frontLight;
    // The direction is the way the light travels: from the camera's side towards -Z, straight onto
    // the front face.
    frontLight.direction = {0, 0, -1};
    frontLight.ambient = {0.2f, 0.2f, 0.2f, 1};
    render(lookingFromFront(5), {draw}, frontLight);
    // The front face is 4 away: its half-width 1 covers 1 / (4 tan 30°) of half the view,
    // so columns 18 to 45.
    for (int x : {19, 32, 44}) EXPECT_FALSE(isBackdrop(x, 32)) << x;
    // 1 / (4 tan 30°) is 0.433, or 13.9 of the 32 columns on either side of the middle, so these
    // two lie just outside the edges.
    for (int x : {16, 47}) EXPECT_TRUE(isBackdrop(x, 32)) << x;
    EXPECT_NEAR(at(32, 32)[0], 153, 2) << "base 0.5 times (ambient 0.2 + light 1)";

    engine::Lighting sideLight = frontLight;
    // Now the light runs at right angles to the front face's normal and adds nothing: 0.5 times
    // 0.2 is 0.1, or about 26 of 255.
    sideLight.direction = {-1, 0, 0};
    render(lookingFromFront(5), {draw}, sideLight);
    EXPECT_NEAR(at(32, 32)[0], 26, 2) << "the front face turned away from the light has the ambient only";
    // Two pictures have been rendered by now, so a count of one shows that the counters start
    // again with each render.
    EXPECT_EQ(renderer->stats().drawCalls, 1u);
    EXPECT_EQ(renderer->stats().triangles, 12u);
}

TEST_F(Renderer3DTest, PerspectiveShrinksWithDistanceAndOrthographicDoesNot) {
    auto cube = upload(engine::MeshShapes::cube(1));
    MeshDraw draw;
    draw.mesh = cube.get();
    draw.lit = false;
    auto widthAt = [&](float distance, Camera3D::Projection projection) {
        render(lookingFromFront(distance, projection), {draw});
        return widthOnMiddleRow();
    };
    int nearPerspective = widthAt(4, Camera3D::Projection::Perspective);
    int farPerspective = widthAt(8, Camera3D::Projection::Perspective);
    // The front face is 3.5 and 7.5 away: its width goes as one over that.
    EXPECT_GT(farPerspective, 0);
    // About 16 columns near and 8 far: 8 times 7.5 / 3.5 is 17.1. The tolerance takes up the
    // rounding to whole columns, which this factor enlarges.
    EXPECT_NEAR(farPerspective * 7.5 / 3.5, nearPerspective, 2.0) << nearPerspective << " " << farPerspective;
    int nearOrthographic = widthAt(4, Camera3D::Projection::Orthographic);
    int farOrthographic = widthAt(8, Camera3D::Projection::Orthographic);
    EXPECT_EQ(nearOrthographic, farOrthographic);
    EXPECT_NEAR(nearOrthographic, 16, 1) << "an edge of 1 in a view 4 high";
}

TEST_F(Renderer3DTest, ASkinnedBarBendsWithItsJoint) {
    // A bar from x = 0 to 2 along +X, 0.2 thick; its right half follows joint 1.
    engine::MeshData bar;
    // There are two pairs of corners at x = 1, one for each half, so that a corner can belong
    // wholly to one joint.
    for (float x : {0.0f, 1.0f, 1.0f, 2.0f})
        for (float y : {-0.1f, 0.1f}) {
            bar.positions.push_back({x, y, 0});
            bar.normals.push_back({0, 0, 1});
            // Counted after the corner has been added, so the fifth corner is the first of the
            // right half.
            bool right = bar.positions.size() > 4;
            bar.joints.push_back({right ? 1 : 0, 0, 0, 0});
            bar.weights.push_back({1, 0, 0, 0});
        }
    // Two triangles for each half, counter-clockwise seen from +Z. None of them joins the halves,
    // so the right one swings without stretching.
    bar.indices = {0, 2, 3, 0, 3, 1, 4, 6, 7, 4, 7, 5};
    auto mesh = upload(bar);
    ASSERT_TRUE(mesh->skinned());
    MeshDraw draw;
    draw.mesh = mesh.get();
    draw.lit = false;
    // The view is 4 high around the origin: world (wx, wy) is at column 32 + 16 wx, row 32 + 16 wy.
    auto covered = [&](float wx, float wy) { return !isBackdrop(32 + int(16 * wx), 32 + int(16 * wy)); };
    Camera3D camera = lookingFromFront(5, Camera3D::Projection::Orthographic);

    // One matrix for each joint number used by the corners; two identities leave the bar lying
    // along X.
    draw.joints = {glm::mat4(1), glm::mat4(1)};
    render(camera, {draw});
    EXPECT_TRUE(covered(1.8f, 0));
    EXPECT_FALSE(covered(1.0f, 0.8f));

    // Joint 1 turns a quarter about the point (1, 0).
    draw.joints[1] = glm::translate(glm::mat4(1), {1, 0, 0}) * glm::rotate(glm::mat4(1), glm::radians(90.0f), {0, 0, 1}) *
                     glm::translate(glm::mat4(1), {-1, 0, 0});
    // The turn takes (1.8, 0) to (0.8, 0), then to (0, 0.8) and back to (1, 0.8), so the two
    // points checked before change places.
    render(camera, {draw});
    EXPECT_FALSE(covered(1.8f, 0));
    EXPECT_TRUE(covered(1.0f, 0.8f));
    EXPECT_TRUE(covered(0.5f, 0)) << "the left half stays";
}

TEST_F(Renderer3DTest, BlendedMeshesGoAfterOpaqueOnesAndBehindThemStayHidden) {
    auto quad = upload(engine::MeshShapes::quad(4, 4));
    MeshDraw red, blueInFront, greenBehind;
    // One mesh serves the three draws; their colours and model matrices set them apart.
    red.mesh = blueInFront.mesh = greenBehind.mesh = quad.get();
    red.lit = blueInFront.lit = greenBehind.lit = false;
    red.baseColour = {1, 0, 0, 1};
    blueInFront.baseColour = {0, 0, 1, 0.5f};
    blueInFront.blended = true;
    blueInFront.model = glm::translate(glm::mat4(1), {0, 0, 0.5f});
    greenBehind.baseColour = {0, 1, 0, 0.5f};
    greenBehind.blended = true;
    greenBehind.model = glm::translate(glm::mat4(1), {0, 0, -0.5f});
    // Listed blended first: the renderer still draws the opaque one first.
    render(lookingFromFront(5), {blueInFront, greenBehind, red});
    // Half blue over red leaves about 128 of both. Green is 5.5 away against red's 5, so once red
    // is drawn the depth test drops it.
    Pixel mixed = at(32, 32);
    EXPECT_NEAR(mixed[0], 128, 2);
    EXPECT_NEAR(mixed[1], 0, 2) << "the one behind the opaque quad is hidden";
    EXPECT_NEAR(mixed[2], 128, 2);
}

TEST_F(Renderer3DTest, CamerasDrawInOrderOfDepthEachInItsViewport) {
    std::vector<Camera3D> cameras(2);
    // The list runs against the order of depth, so returning it unsorted would fail.
    cameras[0].depth = 1;
    cameras[0].clearColour = Color{1, 0, 0, 1};
    cameras[0].viewport = {0.5f, 0, 0.5f, 1};
    cameras[1].depth = 0;
    cameras[1].clearColour = Color{0, 0, 1, 1};
    // The result points into cameras, so that vector must not grow or go away while the order is
    // in use.
    auto order = engine::Renderer3D::drawingOrder(cameras);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], &cameras[1]);
    target->bind();
    // With no meshes to draw, a camera's clear is its whole effect. The viewport is in fractions
    // of the target: the second camera to draw has columns 32 to 63.
    for (const Camera3D* camera : order) renderer->render(*camera, {}, {}, kSize, kSize);
    pixels = target->readPixels();
    EXPECT_EQ(at(10, 10), (Pixel{0, 0, 255, 255})) << "the first camera's clear, outside the second's viewport";
    EXPECT_EQ(at(50, 10), (Pixel{255, 0, 0, 255}));
}

TEST_F(Renderer3DTest, VideoFramesTurnFromYuvIntoColour) {
    auto quad = upload(engine::MeshShapes::quad(4, 4));
    engine::YuvTexture frame(4, 4);
    struct Case {
        std::uint8_t y, u, v;
        Pixel expected;
    };
    // In video range 16 is black, 235 is white and 128 is no colour. The third case is full red by
    // the BT.601 weights; those of BT.709 would leave about 24 of green, outside the tolerance.
    const Case cases[] = {{235, 128, 128, {255, 255, 255, 255}}, {16, 128, 128, {0, 0, 0, 255}}, {81, 90, 240, {255, 0, 0, 255}}};
    for (const auto& c : cases) {
        // Rows padded past the picture, as decoders give them.
        std::vector<std::uint8_t> y(8 * 4, c.y), u(4 * 2, c.u), v(4 * 2, c.v);
        // The number after a plane is its row length in bytes: 8, 4 and 4 where the picture fills
        // 4, 2 and 2. The colour planes have half the rows as well.
        frame.update(y, 8, u, 4, v, 4);
        MeshDraw draw;
        draw.mesh = quad.get();
        draw.video = &frame;
        draw.lit = false;
        render(lookingFromFront(5, Camera3D::Projection::Orthographic), {draw});
        Pixel got = at(32, 32);
        for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(got[channel], c.expected[channel], 4) << int(c.y) << " " << channel;
    }
}

TEST_F(Renderer3DTest, MeshesThatDoNotHoldTogetherAreRefused) {
    engine::MeshData good = engine::MeshShapes::quad(1, 1);
    struct Case {
        const char* name;
        engine::MeshData data;
        const char* error;
    };
    engine::MeshData pastTheEnd = good, fewerNormals = good, noTriangles = good, badJoints = good;
    // A quad has four corners, so 99 points at none of them.
    pastTheEnd.indices.back() = 99;
    fewerNormals.normals.pop_back();
    noTriangles.indices.clear();
    // Joints and weights agree with each other at two, but not with the four corners, so comparing
    // just the pair would let this mesh through.
    badJoints.joints.resize(2);
    badJoints.weights.resize(2);
    const Case cases[] = {{"index past the corners", pastTheEnd, "past the last"},
                          {"normals short", fewerNormals, "normal list"},
                          {"no triangles", noTriangles, "no whole triangles"},
                          {"joints short", badJoints, "joints and weights"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(engine::Mesh::upload(c.data, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}
