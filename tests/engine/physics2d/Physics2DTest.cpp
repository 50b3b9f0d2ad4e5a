/*
 * Checks how screen pixels, colliders and pointer events fit together in a 2D world whose camera
 * looks towards negative z. The fixture builds the camera and places named boxes whose press logs
 * share one list, so a test can read who was pressed and in which order. Input is queued first and
 * takes effect when the rig runs a frame. The swipe tests drive the same path from a parsed
 * script, which is ticked before the frame that consumes its input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/Input.h"
#include "engine/world/Camera.h"
#include "tests/support/EngineRig.h"

namespace {

// Writes down the presses its object hears.
class PressLog : public engine::Component {
public:
    // Not owned. The handlers use it unchecked, so it must be set before a frame can deliver a
    // press.
    std::vector<std::string>* log = nullptr;

protected:
    void onPointerDown() override { log->push_back("down " + gameObject().name()); }
    void onPointerUp() override { log->push_back("up " + gameObject().name()); }
};

// An orthographic main camera over a 720 x 1280 screen, 100 pixels a world unit, and
// colliders placed by the tests.
class Physics2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.loadScene("World", [](engine::Scene&) {});
        auto& cameraObject = engine().createObject("Main Camera");
        cameraObject.setTag("MainCamera");
        cameraObject.transform().setLocalPosition({0, 0, 10});
        camera = &cameraObject.addComponent<engine::Camera>();
        camera->projection = engine::Camera3D::Projection::Orthographic;
        // Half the visible height: 12.8 units over 1280 pixels gives the 100 pixels a unit that
        // the tests' numbers rely on.
        camera->orthographicSize = 6.4f;
    }
    engine::Engine& engine() { return rig.engine(); }
    engine::Physics2D& world() { return engine().get<engine::Physics2D>(); }
    engine::BoxCollider2D& box(const std::string& name, engine::Vec3 at, engine::Vec2 size, int layer = 0) {
        auto& o = engine().createObject(name);
        o.setLayer(layer);
        o.transform().setLocalPosition(at);
        auto& c = o.addComponent<engine::BoxCollider2D>();
        c.size = size;
        o.addComponent<PressLog>().log = &presses;
        return c;
    }
    engine::Ray rayAt(engine::Vec2 screen) { return camera->screenPointToRay(screen, {720, 1280}); }

    testing_support::EngineRig rig;
    engine::Camera* camera = nullptr;
    std::vector<std::string> presses;
};

}  // namespace

// The z of a screen point is its depth in front of the camera. With the camera at z 10, depth 10
// lands on z 0, and the top right corner lies 360 / 100 and 640 / 100 units from the centre.
TEST_F(Physics2DTest, TheCameraMapsScreenPixelsToTheWorldAndBack) {
    engine::Vec3 centre = camera->screenToWorldPoint({360, 640, 10}, {720, 1280});
    EXPECT_TRUE(engine::nearlyEqual(centre, {0, 0, 0}, 1e-4f));
    engine::Vec3 corner = camera->screenToWorldPoint({720, 1280, 10}, {720, 1280});
    EXPECT_TRUE(engine::nearlyEqual(corner, {3.6f, 6.4f, 0}, 1e-4f));
    // 360 + 1.5 * 100 = 510, 640 - 2 * 100 = 440, and the depth is 10 - (-1) = 11.
    engine::Vec3 back = camera->worldToScreenPoint({1.5f, -2, -1}, {720, 1280});
    EXPECT_TRUE(engine::nearlyEqual(back, {510, 440, 11}, 1e-3f));

    camera->projection = engine::Camera3D::Projection::Perspective;
    camera->fieldOfView = 60;
    engine::Vec3 far = camera->screenToWorldPoint({600, 200, 25}, {720, 1280});
    engine::Vec3 again = camera->worldToScreenPoint(far, {720, 1280});
    EXPECT_TRUE(engine::nearlyEqual(again, {600, 200, 25}, 1e-2f));
    engine::Ray ray = rayAt({360, 640});
    EXPECT_TRUE(engine::nearlyEqual(ray.direction, {0, 0, -1}, 1e-4f));
}

TEST_F(Physics2DTest, ARayMeetsTheNearestColliderOnItsMaskInsideItsScaledBox) {
    box("Back", {0, 0, -1}, {6, 4});
    auto& front = box("Front", {0, 0, 0}, {2, 2}, engine::Layers::kUI);
    // The offset is scaled along with the size: (0.5 - 1) * 2 = -1 and (0.5 + 1) * 2 = 3.
    front.offset = {0.5f, 0};
    front.transform().setLocalScale({2, 1, 1});  // x from -1 to 3 world units

    // Pixel 610 is world x 2.5, inside both boxes, and Front is nearer. Unscaled, Front would end
    // at x 1.5 and be missed.
    auto hit = world().getRayIntersection(rayAt({360 + 250, 640}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Front");
    // The camera is 10 units from Front, so 9.7 means that the ray starts 0.3 units ahead of it.
    EXPECT_NEAR(hit->distance, 9.7f, 1e-3) << "from the near plane";
    EXPECT_NEAR(hit->point.x, 2.5f, 1e-3);

    // Left of the front box's scaled edge only the back one is there.
    hit = world().getRayIntersection(rayAt({360 - 150, 640}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Back");

    std::uint32_t noUi = engine::Layers::kEverything & ~engine::Layers::maskOf(engine::Layers::nameToLayer("UI"));
    hit = world().getRayIntersection(rayAt({360 + 250, 640}), engine::Physics2D::kUnlimited, noUi);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Back");
    // Back lies 10.7 along the ray, just past the limit of 10.5.
    EXPECT_FALSE(world().getRayIntersection(rayAt({360 + 250, 640}), 10.5f, noUi)) << "beyond the distance";
    EXPECT_FALSE(world().getRayIntersection(rayAt({700, 1200})));
}

TEST_F(Physics2DTest, DisabledInactiveAndDestroyedCollidersTakePartInNothing) {
    auto& a = box("A", {0, 0, 0}, {2, 2});
    auto& b = box("B", {0, 0, -1}, {2, 2});
    auto& c = box("C", {0, 0, -2}, {2, 2});
    EXPECT_EQ(world().colliderCount(), 3u);
    a.setEnabled(false);
    b.gameObject().setActive(false);
    EXPECT_EQ(world().getRayIntersection(rayAt({360, 640}))->collider, &c);
    engine().destroy(c.gameObject());
    rig.frames(1);
    EXPECT_FALSE(world().getRayIntersection(rayAt({360, 640})));
    a.setEnabled(true);
    // The point lies within the outlines of A and B, but B is still inactive, so only A is found.
    EXPECT_EQ(world().overlapPointAll({0.5f, 0.5f}).size(), 1u);
}

TEST_F(Physics2DTest, APressGoesToTheColliderUnderThePointerAndItsReleaseToTheSameOne) {
    box("Pad", {0, 0, 0}, {2, 2});
    box("Other", {3, 0, 0}, {1, 1});
    auto& input = engine().input();
    input.queuePointer(engine::PointerAction::Down, {360, 640});
    rig.frames(1);
    input.queuePointer(engine::PointerAction::Move, {660, 640});
    // Pixel 660 is world x 3, the middle of Other, yet the release goes to Pad, where the press
    // began.
    input.queuePointer(engine::PointerAction::Up, {660, 640});
    rig.frames(1);
    EXPECT_EQ(presses, (std::vector<std::string>{"down Pad", "up Pad"}));

    presses.clear();
    input.queuePointer(engine::PointerAction::Down, {50, 50});  // over nothing
    rig.frames(1);
    input.queuePointer(engine::PointerAction::Up, {360, 640});
    rig.frames(1);
    EXPECT_TRUE(presses.empty());

    // At z 1 this box is nearer the camera than Pad, so its layer is what keeps it from taking the
    // press.
    auto& ignored = box("Ignored", {0, 0, 1}, {2, 2}, engine::Layers::kIgnoreRaycast);
    (void)ignored;
    input.queuePointer(engine::PointerAction::Down, {360, 640});
    rig.frames(1);
    input.queuePointer(engine::PointerAction::Up, {360, 640});
    rig.frames(1);
    EXPECT_EQ(presses, (std::vector<std::string>{"down Pad", "up Pad"})) << "Ignore Raycast is looked through";
}

// A mask holds one bit per layer, so layer 5 gives 1 << 5 = 32. Numbers outside the mask, such as
// the -1 of an unknown name, give an empty mask.
TEST(Layers, NamesAndMasks) {
    EXPECT_EQ(engine::Layers::nameToLayer("UI"), 5);
    EXPECT_EQ(engine::Layers::nameToLayer("Default"), 0);
    EXPECT_EQ(engine::Layers::nameToLayer("Nothing"), -1);
    EXPECT_EQ(engine::Layers::layerToName(2), "Ignore Raycast");
    EXPECT_EQ(engine::Layers::maskOf(5), 32u);
    EXPECT_EQ(engine::Layers::maskOf(-1), 0u);
    EXPECT_EQ(engine::Layers::maskOf(32), 0u);
    EXPECT_EQ(engine::Layers::defaultRaycastMask() & engine::Layers::maskOf(2), 0u);
}

TEST_F(Physics2DTest, TheSwipeActionDragsAcrossTheDropAreaThroughTheRealInput) {
    auto& pad = box("Pad", {0, 0, 0}, {7.2f, 8.8f});
    pad.gameObject().setLayer(engine::Layers::kUI);
    // Drop lies behind Pad, so Pad hears the presses while Drop supplies the area that the swipe
    // is measured by.
    box("Drop", {0, 0, -1}, {7.2f, 12.8f}).gameObject().setTag("Drop_Area");
    struct Path : engine::Component {
        std::vector<engine::Vec2> points;
        void update() override {
            if (engine().input().getMouseButton(0) || engine().input().getMouseButtonUp(0))
                points.push_back(engine().input().mousePosition());
        }
    };
    auto& path = pad.gameObject().addComponent<Path>();
    engine::ScriptRunner script;
    std::string error;
    ASSERT_TRUE(script.parse("swipe left\nswipe up\n", error)) << error;
    // A tick comes before its frame so that the frame can consume the input. The bound of 40 keeps
    // a script that does not end from hanging the test.
    for (int i = 0; i < 40 && !script.finished() && !script.failed(); ++i) {
        script.tick(engine());
        rig.frames(1);
    }
    ASSERT_TRUE(script.finished()) << script.failure();
    EXPECT_EQ(presses, (std::vector<std::string>{"down Pad", "up Pad", "down Pad", "up Pad"}));
    ASSERT_GE(path.points.size(), 4u);
    // The area covers 720 x 1280 pixels: the left swipe starts at 360 + 720 / 4 = 540, and the up
    // swipe ends at 640 + 1280 / 4 = 960.
    EXPECT_FLOAT_EQ(path.points.front().x, 360 + 180) << "a quarter of the area's width right of its centre";
    EXPECT_FLOAT_EQ(path.points.back().y, 640 + 320);
}

// Parsing succeeds because the drop area is looked for only when the action runs, so the failure
// shows up after a tick.
TEST_F(Physics2DTest, TheSwipeActionFailsWithoutADropArea) {
    engine::ScriptRunner script;
    std::string error;
    ASSERT_TRUE(script.parse("swipe right\n", error)) << error;
    script.tick(engine());
    ASSERT_TRUE(script.failed());
    EXPECT_EQ(script.failure(), "script line 1: swipe right: no active collider tagged Drop_Area seen by a main camera");
}
