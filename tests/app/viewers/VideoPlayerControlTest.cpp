// The second video screen, on the engine's video player, in the real app with the demo page
// videos.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/viewers/VideoPlayerControl.h"
#include "engine/platform/Input.h"
#include "tests/support/VideoScreenApp.h"

namespace {

using testing_support::VideoScreenApp;
using orient = VideoPlayerControl::orient;

const char* kPage = "qel_033_02_2D_2M";

// Notes, at the end of each frame's updates, what the screen shows and whether the sound is
// muted: the frame in which the picture is first attached.
class AttachProbe : public engine::Component {
public:
    engine::Ref<VideoPlayerControl> screen;
    bool attached = false;
    bool mutedWhenAttached = false;
    std::int64_t frameWhenAttached = -2;
    bool transparentBeforeAFrame = true;

protected:
    void lateUpdate() override {
        if (!screen) return;
        if (screen->screen->color.a > 0 && screen->videoPlayer->frame() <= 0) transparentBeforeAFrame = false;
        if (attached || !screen->screen->texture) return;
        attached = true;
        mutedWhenAttached = screen->videoPlayer->getDirectAudioMute(0);
        frameWhenAttached = screen->videoPlayer->frame();
    }
};

struct EnginePlaying : VideoScreenApp {
    VideoPlayerControl* screen = nullptr;
    AttachProbe* probe = nullptr;
    EnginePlaying() : VideoScreenApp(VideoScreenKind::Engine) {
        putVideo(3, kPage);
        open(3, kPage);
        screen = app.engine().findComponent<VideoPlayerControl>();
        probe = &app.engine().createObject("Probe").addComponent<AttachProbe>();
        probe->screen = screen;
        app.frames(1);
    }
    engine::VideoPlayer& player() { return *screen->videoPlayer; }
    void press(engine::Key key) {
        app.engine().input().queueKeyPress(key);
        app.frames(2);
    }
    bool untilShown() {
        return app.runUntil([&] { return screen->screen->color.a == 1.0f; });
    }
};

TEST(EngineVideoScreen, ThePictureShowsOnceAFrameIsDecodedAndTheVideoGoesBackToTheCameraAtItsEnd) {
    EnginePlaying p;
    ASSERT_NE(p.screen, nullptr);
    EXPECT_TRUE(p.screen->isVideoSet);
    // No file answers to a "file://" address taken as a path: the plain path is played.
    EXPECT_EQ(p.player().url(), p.bookFolder(3) + "/" + kPage + ".mp4");
    EXPECT_FLOAT_EQ(p.screen->screen->color.a, 0.0f);
    ASSERT_TRUE(p.untilShown());
    EXPECT_TRUE(p.probe->attached);
    EXPECT_GT(p.probe->frameWhenAttached, 0);
    EXPECT_TRUE(p.probe->mutedWhenAttached) << "the sound is muted in the frame the picture is attached";
    EXPECT_TRUE(p.probe->transparentBeforeAFrame);
    EXPECT_FALSE(p.player().getDirectAudioMute(0)) << "and back on after it";
    EXPECT_EQ(p.screen->screen->texture, p.player().texture());
    EXPECT_TRUE(p.screen->vid_isPlaying);
    EXPECT_FALSE(p.screen->vid_isReady);
    ASSERT_TRUE(p.app.runUntilScene("qel_AR"));
    EXPECT_EQ(p.app.manager().nextSceneName, "qel_AR");
}

TEST(EngineVideoScreen, TheCanvasFitsTheScreensShapeWheneverItChanges) {
    EnginePlaying p;
    struct Case {
        int width, height;
        engine::Vec2 reference;
        engine::ScreenMatchMode mode;
        orient expected;
        float scale;
    } cases[] = {
        {1080, 1920, {1280, 1280}, engine::ScreenMatchMode::Shrink, orient::Vertical, 0.5625f},
        {1920, 1080, {1280, 720}, engine::ScreenMatchMode::Expand, orient::Horizontal, 1.0f},
        {1000, 1000, {1280, 720}, engine::ScreenMatchMode::Expand, orient::Horizontal, 1.0f},
    };
    for (bool stopped : {false, true}) {
        if (stopped) p.screen->StopVideo();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (stopped ? " stopped" : ""));
            p.app.rig().screen().fitTo(c.width, c.height);
            p.app.frames(1);
            EXPECT_EQ(p.screen->canvas->referenceResolution.x, c.reference.x);
            EXPECT_EQ(p.screen->canvas->referenceResolution.y, c.reference.y);
            EXPECT_EQ(p.screen->canvas->screenMatchMode, c.mode);
            EXPECT_EQ(p.screen->currentOrient, c.expected);
            EXPECT_FLOAT_EQ(p.screen->videoUI->transform().localScale().x, c.scale);
            EXPECT_FLOAT_EQ(p.screen->videoUI->transform().localScale().z, c.scale);
        }
    }
}

TEST(EngineVideoScreen, KeysPlayOnlyAfterAPrepareTogglePauseAndJumpToTwoSeconds) {
    EnginePlaying p;
    ASSERT_TRUE(p.untilShown());
    p.app.frames(10);
    // Space pauses, Space again resumes.
    p.press(engine::Key::Space);
    EXPECT_TRUE(p.player().isPaused());
    p.press(engine::Key::Space);
    EXPECT_TRUE(p.player().isPlaying());
    // X jumps to two seconds while playing.
    p.press(engine::Key::X);
    EXPECT_GE(p.player().time(), 2.0);
    EXPECT_LT(p.player().time(), 2.2);
    // S stops and lets go of the file; then neither X nor P do anything: no prepare since.
    p.press(engine::Key::S);
    EXPECT_FALSE(p.player().isPlaying());
    EXPECT_FALSE(p.player().isPrepared());
    EXPECT_FALSE(p.screen->vid_isPlaying);
    p.press(engine::Key::X);
    EXPECT_EQ(p.player().time(), 0);
    p.press(engine::Key::P);
    p.app.frames(5);
    EXPECT_FALSE(p.player().isPlaying()) << "P without a prepare";
    // A prepare makes it ready, and its completion shows the movie again.
    p.screen->startTask(p.screen->PrepareVideo(false));
    EXPECT_TRUE(p.player().isPrepared());
    EXPECT_TRUE(p.screen->vid_isReady);
    ASSERT_TRUE(p.app.runUntil([&] { return p.player().isPlaying(); }));
    p.app.frames(1);
    EXPECT_TRUE(p.screen->vid_isPlaying);
    EXPECT_FALSE(p.screen->vid_isReady) << "ready only until playback starts";
}

TEST(EngineVideoScreen, ThePlayButtonPlaysAgainAfterStopAndLeavesAPlayingVideoAsItIs) {
    EnginePlaying p;
    ASSERT_TRUE(p.untilShown());
    p.app.frames(20);
    double before = p.player().time();
    // While the video plays the one button shows pause; play's own handler still leaves it be.
    EXPECT_EQ(p.app.engine().find("Controls/PlayBtn"), nullptr) << "no play button over a playing video";
    p.screen->PlayBtnClick();
    p.app.frames(1);
    EXPECT_TRUE(p.player().isPlaying());
    EXPECT_GE(p.player().time(), before) << "a playing video goes on from where it is";
    ASSERT_TRUE(p.app.play("tap StopBtn\nwait 2\n"));
    EXPECT_FALSE(p.player().isPlaying());
    EXPECT_FALSE(p.player().isPrepared());
    ASSERT_TRUE(p.app.play("tap PlayBtn\n"));
    ASSERT_TRUE(p.app.runUntil([&] { return p.player().isPlaying(); }, 300, "the stopped video to play again"));
    p.app.frames(2);
    EXPECT_TRUE(p.screen->vid_isPlaying);
    EXPECT_LT(p.player().time(), 1.0) << "from its start";
}

TEST(EngineVideoScreen, AVideoThatCannotBePlayedSaysSoAndTheScreenStays) {
    VideoScreenApp s(VideoScreenKind::Engine);
    s.open(3, kPage);
    auto* screen = s.app.engine().findComponent<VideoPlayerControl>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(s.app.runUntil([&] { return screen->errorMessage->activeInHierarchy(); }));
    s.app.frames(120);
    EXPECT_EQ(s.app.engine().scenes().activeSceneName(), "qel_Ani");
    EXPECT_FALSE(screen->vid_isPlaying);
    EXPECT_FLOAT_EQ(screen->screen->color.a, 0.0f) << "no frame, no picture";
    EXPECT_FALSE(screen->isTaskRunning("ShowMovie")) << "no waiting for a frame that cannot come";
    ASSERT_TRUE(s.app.play("tap BackBtn\n"));
    EXPECT_TRUE(s.app.runUntilScene("qel_AR"));
}

// Opened on its own: the stand-alone video loops, and its loop points do not stop it.
TEST(EngineVideoScreen, WithoutTheAppTheStandAloneVideoLoopsOn) {
    testing_support::StandAloneVideoScreen alone(buildEngineVideoScene);
    auto* screen = alone.rig.engine().findComponent<VideoPlayerControl>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->videoPlayer->isLooping);
    EXPECT_EQ(screen->videoPlayer->path(), alone.video);
    int loopPoints = 0;
    screen->videoPlayer->loopPointReached.subscribe([&](engine::VideoPlayer&) { ++loopPoints; });
    // Frames with time for the decoder, until the first turn and a little after it.
    for (int i = 0; i < 4000 && loopPoints == 0; ++i) {
        alone.rig.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(loopPoints, 1);
    alone.rig.frames(10);
    EXPECT_TRUE(screen->videoPlayer->isPlaying()) << "past the end of the video, from its start again";
    EXPECT_LT(screen->videoPlayer->time(), 1.0);
}

}  // namespace
