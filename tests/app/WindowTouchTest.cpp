// The app's screens by touch through the real SDL window back-end: fingers pushed into SDL's
// own queue, as a touch screen's driver puts them there.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/scenes/AppScenes.h"
#include "app/shelf/qel_Main_ObjectManager.h"
#include "engine/headless/ScriptRunner.h"
#include "engine/storage/Resources.h"
#include "tests/support/TouchWindow.h"
#include "tests/support/ViewerScene.h"

using engine::Vec2;
using testing_support::EngineRig;
using testing_support::TouchWindow;

namespace {

// The 3D viewer's controls on an engine of their own.
struct Viewer {
    EngineRig rig;
    testing_support::ViewerScene parts;
    Viewer() {
        rig.loadScene("Content", [this](engine::Scene& scene) { parts.build(scene); });
    }
    // Plays script lines to their end.
    void play(const std::string& lines) {
        engine::ScriptRunner script;
        std::string error;
        ASSERT_TRUE(script.parse(lines, error)) << error;
        while (!script.finished() && !script.failed()) {
            script.tick(rig.engine());
            rig.frames(1);
        }
        ASSERT_FALSE(script.failed());
    }
    float yaw() const { return parts.turnY->transform().localEulerAngles().y; }
};

// Whether SDL makes mouse events of the first finger, as it does by default.
enum class Mouse { Without, Made };

// Moves fingers in even steps a frame: down at their first places, through the steps to
// their last, and up there.
void moveFingers(TouchWindow& window, const std::vector<SDL_FingerID>& ids, const std::function<Vec2(std::size_t, float)>& place, int steps,
                 Mouse mouse = Mouse::Without) {
    auto send = [&](Uint32 type, float share) {
        for (std::size_t f = 0; f < ids.size(); ++f) {
            if (f == 0 && mouse == Mouse::Made) window.touchWithMouse(type, ids[f], place(f, share));
            else window.finger(type, ids[f], place(f, share));
        }
        window.frames(1);
    };
    send(SDL_FINGERDOWN, 0);
    for (int i = 1; i <= steps; ++i) send(SDL_FINGERMOTION, static_cast<float>(i) / static_cast<float>(steps));
    send(SDL_FINGERUP, 1);
}

}  // namespace

TEST(WindowTouch, AFingersSwipeTurnsTheShelfsPageOnceEachWay) {
    EngineRig rig;
    TouchWindow window(rig);
    ASSERT_TRUE(window.open()) << "no window on the virtual display";
    rig.engine().resources().loadClips(std::string(NURA_ASSETS_DIR) + "/clips");
    rig.loadScene("qel_Main", buildShelfScene);
    window.frames(30);
    auto* shelf = rig.engine().findComponent<qel_Main_ObjectManager>();
    ASSERT_NE(shelf, nullptr);
    shelf->FirstHelpPopupClose();
    window.frames(1);
    auto settle = [&] {
        for (int i = 0; i < 200 && shelf->IsMove(); ++i) window.frames(1);
        EXPECT_FALSE(shelf->IsMove());
    };
    // Quickly across the middle of the shelf's pages, a little over a quarter of its width.
    auto swipe = [&](Vec2 from, Vec2 to, Mouse mouse) {
        moveFingers(
            window, {40}, [&](std::size_t, float share) { return from + (to - from) * share; }, 4, mouse);
        settle();
    };
    swipe(window.at(0.56f, 0.47f), window.at(0.28f, 0.47f), Mouse::Without);
    EXPECT_EQ(shelf->currentPageNum, 1) << "a swipe to the left: the next page";
    swipe(window.at(0.28f, 0.47f), window.at(0.56f, 0.47f), Mouse::Made);
    EXPECT_EQ(shelf->currentPageNum, 0) << "and to the right, with SDL's mouse events too: back, one page";
}

TEST(WindowTouch, AFingersDragTurnsThe3DModelAsTheScriptsDragDoes) {
    Viewer byScript;
    // 240 pixels to the left over the touch area (the right half of the screen).
    byScript.play("drag 660,640 420,640 10\nwait 5\n");
    Viewer byTouch;
    TouchWindow window(byTouch.rig);
    ASSERT_TRUE(window.open()) << "no window on the virtual display";
    ASSERT_EQ(window.screenSize(), (Vec2{720, 1280})) << "the script's points are for this screen";
    float startYaw = byTouch.yaw();
    Vec2 from{660, 640}, to{420, 640};
    moveFingers(
        window, {77}, [&](std::size_t, float share) { return from + (to - from) * share; }, 10);
    window.frames(4);
    // Euler angles read in [0, 360): differences are taken the short way round.
    EXPECT_NEAR(std::remainder(byTouch.yaw() - startYaw, 360.0f), -100, 0.1) << "a degree for 2.4 pixels";
    EXPECT_NEAR(std::remainder(byTouch.yaw() - byScript.yaw(), 360.0f), 0, 0.01);
    EXPECT_NEAR(byTouch.parts.turnX->rotationX, byScript.parts.turnX->rotationX, 0.01);
}

TEST(WindowTouch, TwoFingersPinchThe3DScreensZoomAsTheScriptsPinchDoes) {
    // Two fingers 200 pixels apart about the screen's middle, moved to 2.5 times that over
    // ten frames: by the script's pinch on one engine, by a touch screen's fingers on another.
    constexpr float kFactor = 2.5f;
    Viewer byScript;
    byScript.play("pinch 360,640 2.5 10\nwait 60\n");
    Viewer byTouch;
    TouchWindow window(byTouch.rig);
    ASSERT_TRUE(window.open()) << "no window on the virtual display";
    float startYaw = byTouch.yaw();
    Vec2 middle = window.at(0.5f, 0.5f);
    moveFingers(
        window, {501, 502},
        [&](std::size_t f, float share) {
            float spread = 100 * (1 + (kFactor - 1) * share);
            return middle + Vec2{f == 0 ? -spread : spread, 0};
        },
        10);
    window.frames(59);

    EXPECT_NEAR(byScript.parts.zoom->Target, 60 / kFactor, 0.01) << "the script's pinch narrows the view 2.5 times";
    EXPECT_NEAR(byTouch.parts.zoom->Target, byScript.parts.zoom->Target, 0.01);
    EXPECT_NEAR(byTouch.parts.camera->fieldOfView, byScript.parts.camera->fieldOfView, 0.01);
    EXPECT_LT(byTouch.parts.camera->fieldOfView, 30);
    EXPECT_FLOAT_EQ(byTouch.yaw(), startYaw) << "a pinch does not turn the model";
}
