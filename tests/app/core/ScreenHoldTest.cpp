/*
 * Checks the picture that covers a move between scenes, by moving through empty scenes and reading
 * whether the picture shows and how opaque it is. The steps go in order: hold asks for the
 * screen's frame, draw fills it, the picture then covers the loading scene, and the scene after
 * that starts the fade. Without the drawing nothing is shown, and a loading scene that outlasts
 * kPatience comes into view itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/ScreenHold.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScreenCapture.h"
#include "tests/support/EngineRig.h"

using testing_support::EngineRig;

namespace {

// Three scenes to move between, and the hold over them, kept across loads as the app
// manager keeps it; the test stands in for the drawing, filling what is asked for.
struct Moves {
    // The canvas is made after the first scene has loaded and is then kept across loads, so the
    // hold and its picture live through every later move. The hold gets its picture before a frame
    // runs.
    Moves() {
        int position = 0;
        for (const char* name : {"From", "qel_Loading", "To"})
            rig.engine().scenes().registerScene(name, position++, [](engine::Scene&) {});
        rig.engine().scenes().loadScene("From");
        rig.frames(1);
        auto& canvas = rig.engine().createObject("HoldCanvas");
        canvas.addComponent<engine::Canvas>();
        auto& pictureObject = rig.engine().createObject("Picture", &canvas);
        picture = &pictureObject.addComponent<engine::RawImage>();
        hold = &canvas.addComponent<ScreenHold>();
        hold->picture = picture;
        rig.engine().scenes().keepAcrossLoads(canvas);
        rig.frames(1);
    }
    // The frame the screen drew, into what was asked for.
    void draw() {
        // Any size would do as a drawn frame; a width of 4 is what a test looks for in the
        // picture.
        for (const auto& texture : rig.engine().find<engine::ScreenCapture>()->take()) texture->resize(4, 4);
    }
    void go(const char* scene) {
        rig.engine().scenes().loadScene(scene);
        rig.frames(1);
    }
    bool shown() const { return picture->gameObject().activeSelf(); }
    float alpha() const { return picture->color.a; }
    // Counts 60 frames to the second and rounds to the nearest, so 0.1 s gives 6 frames even if
    // the product falls just under 6.
    void seconds(double s) { rig.frames(static_cast<int>(s * 60 + 0.5)); }

    EngineRig rig;
    engine::RawImage* picture = nullptr;
    ScreenHold* hold = nullptr;
};

}  // namespace

TEST(ScreenHold, AQuickMoveHoldsTheLastFrameUntilTheNextSceneAndFadesIntoIt) {
    Moves m;
    EXPECT_FALSE(m.shown());
    m.hold->hold("qel_Loading");
    m.rig.frames(1);
    EXPECT_FALSE(m.shown()) << "nothing to show before the frame is drawn";
    m.draw();
    m.rig.frames(1);
    ASSERT_TRUE(m.shown());
    EXPECT_FLOAT_EQ(m.alpha(), 1);
    EXPECT_EQ(m.picture->texture->width, 4) << "the picture is the frame drawn";
    m.go("qel_Loading");
    m.seconds(ScreenHold::kPatience / 2);
    EXPECT_TRUE(m.shown()) << "the loading scene stays under it for a moment";
    EXPECT_FLOAT_EQ(m.alpha(), 1);
    m.go("To");
    // Half-way through the fade the alpha should be near a half; the wide bounds below leave room
    // for a frame more or less.
    m.seconds(ScreenHold::kFade / 2);
    EXPECT_TRUE(m.shown());
    EXPECT_LT(m.alpha(), 0.8f) << "it fades into the scene";
    EXPECT_GT(m.alpha(), 0.2f);
    m.seconds(ScreenHold::kFade);
    EXPECT_FALSE(m.shown());
    EXPECT_FALSE(m.hold->holding());
}

TEST(ScreenHold, ASlowLoadShowsTheLoadingSceneAfterAMoment) {
    Moves m;
    m.hold->hold("qel_Loading");
    m.draw();
    m.rig.frames(1);
    m.go("qel_Loading");
    // Long enough for the patience to run out and the fade to end, with 0.1 s, or 6 frames, to
    // spare.
    m.seconds(ScreenHold::kPatience + ScreenHold::kFade + 0.1);
    EXPECT_FALSE(m.shown()) << "the loading scene is seen, with its progress";
    EXPECT_EQ(m.rig.engine().scenes().activeSceneName(), "qel_Loading");
}

TEST(ScreenHold, WithoutADrawingNothingIsHeld) {
    Moves m;
    m.hold->hold("qel_Loading");
    m.go("qel_Loading");
    m.go("To");
    m.seconds(1);
    EXPECT_FALSE(m.shown());
}

// Zero seconds until due means that the engine wants the next frame at once. The hold must keep it
// there through waiting, showing and fading, and let go afterwards so that an idle app can rest.
TEST(ScreenHold, AHoldAsksForEveryFrameUntilItHasFaded) {
    Moves m;
    m.rig.frames(1);
    EXPECT_GT(m.rig.engine().secondsUntilDue(), 0) << "nothing held, nothing due";
    m.hold->hold("qel_Loading");
    m.rig.frames(1);
    EXPECT_EQ(m.rig.engine().secondsUntilDue(), 0) << "waiting for its frame";
    m.draw();
    m.go("qel_Loading");
    EXPECT_EQ(m.rig.engine().secondsUntilDue(), 0) << "shown, watching for the next scene";
    m.go("To");
    m.seconds(ScreenHold::kFade / 2);
    EXPECT_EQ(m.rig.engine().secondsUntilDue(), 0) << "fading";
    m.seconds(ScreenHold::kFade);
    ASSERT_FALSE(m.hold->holding());
    m.rig.frames(1);
    EXPECT_GT(m.rig.engine().secondsUntilDue(), 0);
}
