// The 3D viewer's controls on the real engine: a perspective main camera over a 720 x 1280
// screen, a touch area on the right half of the screen, the two rigs and the zoom.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/platform/Input.h"
#include "tests/support/EngineRig.h"
#include "tests/support/ViewerScene.h"

namespace {

using engine::PointerAction;
using engine::Vec2;

// Each test gets a fresh engine with the viewer scene loaded and one frame run. The raw pointers
// refer to components of that scene, so they are good as long as it stays loaded in rig_.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ViewerScene viewer;
        rig_.loadScene("Content", [&viewer](engine::Scene& scene) { viewer.build(scene); });
        camera_ = viewer.camera;
        manager_ = viewer.manager;
        zoom_ = viewer.zoom;
        turnX_ = viewer.turnX;
        turnY_ = viewer.turnY;
        rig_.frames(1);
        // Listening begins after the first frame, so logs_ holds just what the test itself causes
        // and the exact counts below are not upset by lines from the load.
        rig_.engine().trace().listen([this](const nlohmann::ordered_json& line) {
            if (line["event"] == "log") logs_.push_back(line["text"]);
        });
    }
    engine::Input& input() { return rig_.engine().input(); }
    // A one-finger drag on the screen (pixels from the bottom left), a step a frame.
    void drag(Vec2 from, Vec2 to, int steps = 5) {
        input().queuePointer(PointerAction::Down, from);
        rig_.frames(1);
        for (int i = 1; i <= steps; ++i) {
            // The points lie evenly between the ends: with 5 steps over 100 pixels the finger
            // moves 20 pixels a frame, and the last move lands exactly on the end point.
            input().queuePointer(PointerAction::Move, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            rig_.frames(1);
        }
        input().queuePointer(PointerAction::Up, to);
        rig_.frames(1);
    }
    float yawOf(engine::Component& c) { return c.transform().localEulerAngles().y; }
    // Angles as Euler angles read, in [0, 360): the same turn whatever whole turns apart.
    static float apart(float a, float b) {
        // The remainder keeps the sign of a - b, so a negative one is lifted by 360, and then the
        // shorter way round is taken. For 10 and 350 the remainder is -340, which becomes 20; for
        // 350 and 10 it is 340, and 360 - 340 gives 20 again.
        float d = std::fmod(a - b, 360.0f);
        if (d < 0) d += 360;
        return std::min(d, 360 - d);
    }
    int logged(const std::string& line) { return static_cast<int>(std::count(logs_.begin(), logs_.end(), line)); }

    testing_support::EngineRig rig_;
    engine::Camera* camera_ = nullptr;
    Ar_Manager* manager_ = nullptr;
    Zoom_Controll* zoom_ = nullptr;
    ArX_Controll* turnX_ = nullptr;
    ArY_Controll* turnY_ = nullptr;
    std::vector<std::string> logs_;
};

// On a screen 720 pixels wide, x = 540 is the middle of the right half, which leaves 180 pixels to
// either side for the drags.
const Vec2 kOnArea{540, 640};

TEST_F(Viewer, TheTwoAxisControlTurnsAFifthOfADegreeAPixelAndKeepsItsTiltInBounds) {
    EXPECT_LT(apart(turnX_->rotationX, 30), 1e-3) << "from its first pose";
    EXPECT_NEAR(turnX_->rotationY, 10, 1e-3);
    float before = turnX_->rotationX;
    // At 0.2 degrees a pixel, 100 pixels make 20 degrees. The stored rotationX grows while the yaw
    // falls, from -30 to -50, so the two have opposite signs.
    drag(kOnArea, kOnArea + Vec2{-100, 0});
    EXPECT_NEAR(turnX_->rotationX - before, 20, 1e-3);
    EXPECT_LT(apart(yawOf(*turnX_), -50), 1e-2) << "100 pixels to the left: the yaw falls by 20";
    // 400 pixels up would take the tilt from 10 down to -70, but it stops at -35. The 600 pixels
    // down that follow are worth 120 degrees and would reach 85, but stop at 55.
    drag(kOnArea, kOnArea + Vec2{0, 400});
    EXPECT_FLOAT_EQ(turnX_->rotationY, -35);
    drag(kOnArea, kOnArea + Vec2{0, -600});
    EXPECT_FLOAT_EQ(turnX_->rotationY, 55);
    EXPECT_NEAR(turnX_->transform().localEulerAngles().x, 55, 1e-2);
}

TEST_F(Viewer, TheSidewaysControlTurnsADegreeFor2Point4PixelsAboutItsOwnAxis) {
    // 24 pixels over 2.4 give 10 degrees, to -10. The second drag of 48 pixels is worth 20 and
    // starts from there, so it ends at 10 and shows that turns add up across drags.
    drag(kOnArea, kOnArea + Vec2{-24, 0}, 3);
    EXPECT_LT(apart(yawOf(*turnY_), -10), 1e-2);
    drag(kOnArea, kOnArea + Vec2{48, 0}, 3);
    EXPECT_LT(apart(yawOf(*turnY_), 10), 1e-2);
    EXPECT_TRUE(manager_->init_H);
}

TEST_F(Viewer, ADragThatBeginsOffTheTouchAreaTurnsNothingEvenOnIt) {
    float before = turnX_->rotationX;
    // The finger goes down at x = 100, on the left half, and ends at x = 640, well inside the
    // area. Where the drag begins decides, not where it passes.
    drag({100, 640}, kOnArea + Vec2{100, 0});
    EXPECT_FLOAT_EQ(turnX_->rotationX, before);
    EXPECT_LT(apart(yawOf(*turnY_), 0), 1e-3);
    EXPECT_FALSE(turnX_->isDown);
}

TEST_F(Viewer, AfterTwoFingersTheDragStartsAgainWhereTheFingerIsWithoutAJump) {
    input().queuePointer(PointerAction::Down, kOnArea);
    rig_.frames(1);
    input().queueFinger(1, PointerAction::Down, kOnArea + Vec2{50, 200});
    rig_.frames(1);
    EXPECT_TRUE(turnX_->TwoTouchState);
    // The pointer moves far while two fingers are down, then the second goes up.
    input().queuePointer(PointerAction::Move, kOnArea + Vec2{-150, 0});
    input().queueFinger(1, PointerAction::Up, kOnArea + Vec2{50, 200});
    // The far move and the second finger's release are handled in these frames, and before is read
    // after them, so the checks below cover just the moves that follow.
    rig_.frames(2);
    float before = turnX_->rotationX;
    input().queuePointer(PointerAction::Move, kOnArea + Vec2{-160, 0});
    rig_.frames(1);
    EXPECT_FALSE(turnX_->TwoTouchState);
    EXPECT_FLOAT_EQ(turnX_->rotationX, before) << "the first move after two fingers only starts the drag";
    input().queuePointer(PointerAction::Move, kOnArea + Vec2{-170, 0});
    rig_.frames(1);
    EXPECT_NEAR(turnX_->rotationX, before + 2, 1e-3) << "then 10 pixels turn 2 degrees, not the 150 before";
}

TEST_F(Viewer, WithoutUserControlTheSidewaysControlAndTheZoomIgnoreTheFingers) {
    manager_->IsUserControll(false);
    float target = zoom_->Target;
    float before = turnX_->rotationX;
    drag(kOnArea, kOnArea + Vec2{-100, 0});
    EXPECT_LT(apart(yawOf(*turnY_), 0), 1e-3);
    EXPECT_NEAR(turnX_->rotationX - before, 20, 1e-3) << "the two-axis control still turns";
    input().queueScroll(5);
    // An explicit sensitivity makes sure that a target that stays put is due to the control being
    // off and not to the wheel's own setting.
    zoom_->WheelSensitivity = 0.2f;
    rig_.frames(1);
    EXPECT_FLOAT_EQ(zoom_->Target, target);
}

TEST_F(Viewer, TheZoomStaysBetween10And60AndClosesAbout15PercentOfTheGapAFrame) {
    EXPECT_FLOAT_EQ(zoom_->Target, 60) << "the camera's own field of view";
    zoom_->WheelSensitivity = 1;
    for (int i = 0; i < 20; ++i) {
        input().queueScroll(3);
        rig_.frames(1);
        EXPECT_GE(zoom_->Target, 10);
    }
    EXPECT_FLOAT_EQ(zoom_->Target, 10);
    // The target is set to 40 and the current value to 60 by hand, so the gap is known to be 20
    // when the single frame runs.
    zoom_->Target = 40;
    zoom_->SetCurrent(60);
    rig_.frames(1);
    float gapShare = (60 - zoom_->GetCurrent()) / (60 - 40);
    // The share closed in a frame of 1/60 second at rate 10 is 1 - exp(-1/6), about 0.154. Of a
    // gap of 20 that is about 3.1, which leaves the current value near 56.9.
    EXPECT_NEAR(gapShare, 1 - std::exp(-10.0f / 60.0f), 1e-3);
    EXPECT_NEAR(gapShare, 0.15, 0.01);
    for (int i = 0; i < 20; ++i) {
        input().queueScroll(-3);
        rig_.frames(1);
        EXPECT_LE(zoom_->Target, 60);
    }
    EXPECT_FLOAT_EQ(zoom_->Target, 60);
}

TEST_F(Viewer, ResetTurnsBothRigsBackAndRunsItsCallbackOnceAfterTheSecondTween) {
    drag(kOnArea, kOnArea + Vec2{-100, 0});
    rig_.engine().findWithTag("Obj3D")->transform().setLocalScale({3, 3, 3});
    int called = 0;
    std::uint64_t asked = rig_.engine().time().frameCount();
    std::uint64_t calledAt = 0;
    manager_->ResetAR([&] {
        ++called;
        // The frame number is kept so that the delay can be measured: 60 frames after the request
        // is one second, and the check allows 3 frames either way.
        calledAt = rig_.engine().time().frameCount();
    });
    EXPECT_FALSE(manager_->IsUserControll());
    // Both flags are up as soon as ResetAR returns, before a frame has run. They mark the rigs
    // whose turn back is still under way.
    EXPECT_TRUE(manager_->reset_H && manager_->reset_V);
    rig_.frames(90);
    EXPECT_EQ(called, 1);
    EXPECT_NEAR(static_cast<double>(calledAt - asked) / 60, 1.0, 0.05);
    EXPECT_LT(apart(yawOf(*turnX_), -30), 1e-2) << "back to the V rig's first pose";
    EXPECT_LT(apart(yawOf(*turnY_), 0), 1e-2);
    EXPECT_FLOAT_EQ(rig_.engine().findWithTag("Obj3D")->transform().localScale().x, 1);
    EXPECT_EQ(logged("ResetAR!!!"), 1);
    // One line for each rig's tween, so a tween that completed twice or not at all would show
    // here.
    EXPECT_EQ(logged("Complete Rotate"), 2);
    EXPECT_EQ(logged("Complete Zoom"), 1);
    EXPECT_FALSE(manager_->IsUserControll()) << "it stays off until someone sets it";

    manager_->Test();
    rig_.frames(90);
    EXPECT_EQ(logged("Complete Reset"), 1);
}

TEST_F(Viewer, ResetGivesControlBackThroughItsCallbackWhicheverRigsThereAre) {
    struct Case {
        const char* what;
        bool h, v;
    };
    const Case cases[] = {
        {"both rigs", true, true}, {"the H rig only", true, false}, {"the V rig only", false, true}, {"no rig", false, false}};
    // The rigs are held here because each case overwrites the manager's two references, and a
    // later case needs a rig that an earlier one took away.
    engine::Ref<engine::GameObject> rigH(&turnY_->gameObject()), rigV(&turnX_->gameObject());
    for (const auto& c : cases) {
        manager_->camera_H = c.h ? rigH : engine::Ref<engine::GameObject>();
        manager_->camera_V = c.v ? rigV : engine::Ref<engine::GameObject>();
        int called = 0;
        // A bundle's reset button gives turning and zooming back this way.
        manager_->ResetAR([&] {
            ++called;
            manager_->IsUserControll(true);
        });
        rig_.frames(90);
        // The count must be 1 in the case without a rig too. A caller relies on the callback to
        // get control back, so it may not hang on a tween that never starts.
        EXPECT_EQ(called, 1) << c.what;
        EXPECT_TRUE(manager_->IsUserControll()) << c.what;
        EXPECT_FALSE(manager_->reset_H || manager_->reset_V) << c.what;
    }
}

TEST_F(Viewer, ResetCameraPutsEverythingBackAtOnce) {
    drag(kOnArea, kOnArea + Vec2{-100, 0});
    camera_->fieldOfView = 20;
    // No frame runs between this call and the checks, so everything must be in place when it
    // returns. The field of view goes to 50, not to the 60 that the camera had at the start.
    manager_->ResetCamera();
    EXPECT_FLOAT_EQ(camera_->fieldOfView, 50);
    EXPECT_LT(apart(yawOf(*turnX_), -30), 1e-2);
    EXPECT_FLOAT_EQ(rig_.engine().findWithTag("Obj3D")->transform().localScale().x, 1);
    EXPECT_TRUE(manager_->IsUserControll());
}

}  // namespace
