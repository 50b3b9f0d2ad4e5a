// The video screen on the video-texture player, in the real app with the demo page videos.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/viewers/VideoScreen.h"
#include "app/viewers/Video_Controll.h"
#include "engine/storage/PrefsStore.h"
#include "engine/ui/UiLayout.h"
#include "engine/core/Engine.h"
#include "engine/sdl/SdlDisplay.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/VideoScreenApp.h"

namespace {

using testing_support::VideoScreenApp;
using orient = Video_Controll::orient;

const char* kPage = "qel_033_02_2D_2M";

// The video must be in the book's folder before the screen is opened, because the screen loads it
// as it starts. The screen pointer is borrowed from the scene, and the tests use it only until the
// app moves on to the camera.
struct Playing : VideoScreenApp {
    Video_Controll* screen = nullptr;
    explicit Playing(int book = 3, const std::string& name = kPage) {
        putVideo(book, name);
        open(book, name);
        screen = app.engine().findComponent<Video_Controll>();
        // It starts, and loads its video, before its first frame.
        app.frames(1);
    }
    // Searches the whole list of states, not just the last, so a state that was quickly followed
    // by another is still found. It also means that a state reached earlier satisfies the wait at
    // once.
    bool untilState(const std::string& state) {
        return app.runUntil([&] {
            auto states = videoStates();
            return std::find(states.begin(), states.end(), state) != states.end();
        });
    }
    engine::Vec3 backButton() const { return screen->backBtn->transform().localPosition(); }
    // The result is dereferenced unchecked, so the object passed must have a layout rectangle.
    engine::Rect rectOf(engine::GameObject& o) const { return *engine::UiLayout::localRect(o, app.engine().screen()); }
};

TEST(VideoScreen, TheAddressIsTheBookFoldersFileAsItStands) {
    VideoScreenApp s;
    // The address is made from partNum and currentVideoName alone, so no screen is opened here.
    // Both numbers are needed: 5 is padded to "05", while 10 must not get another zero.
    DataManager::partNum = 5;
    s.app.manager().currentVideoName = "qel_035_05_3D_2M";
    std::string persistent = s.app.engine().dataFolder().persistentDataPath();
    // Makes sure that the data folder really has a space and Korean letters in its name; without
    // them the comparisons below could not show that the address leaves such characters unescaped.
    EXPECT_NE(persistent.find("내 데이터 folder"), std::string::npos);
    EXPECT_EQ(VideoScreen::fileAddress(s.app.engine()), "file://" + persistent + "/Data/05/qel_035_05_3D_2M.mp4");
    DataManager::partNum = 10;
    EXPECT_EQ(VideoScreen::fileAddress(s.app.engine()), "file://" + persistent + "/Data/10/qel_035_05_3D_2M.mp4");
}

TEST(VideoScreen, ThePagesVideoPlaysToItsEndAndTheScreenGoesBackToTheCameraWithoutAClick) {
    Playing p;
    ASSERT_NE(p.screen, nullptr);
    EXPECT_EQ(p.screen->m_srcVideo->path(), p.bookFolder(3) + "/qel_033_02_2D_2M.mp4") << "a path with spaces and Korean letters";
    EXPECT_FLOAT_EQ(p.screen->rawImage->color.a, 0.0f) << "nothing shows before the player is ready";
    ASSERT_TRUE(p.untilState("first_frame"));
    EXPECT_TRUE(p.screen->isPlay);
    EXPECT_FLOAT_EQ(p.screen->rawImage->color.a, 1.0f);
    EXPECT_EQ(p.screen->rawImage->texture, p.screen->m_srcVideo->texture());
    int clicksBefore = p.clicks();
    ASSERT_TRUE(p.app.runUntilScene("qel_AR"));
    // The whole list is compared, so a repeated state, an error or a different order fails too.
    EXPECT_EQ(p.videoStates(), (std::vector<std::string>{"ready", "first_frame", "end"}));
    EXPECT_EQ(p.clicks(), clicksBefore);
    EXPECT_EQ(p.app.manager().nextSceneName, "qel_AR");
}

TEST(VideoScreen, BackToTheCameraGoesOnceItsClickHasPlayedWhileTheVideoPlaysOn) {
    Playing p;
    ASSERT_TRUE(p.untilState("first_frame"));
    int clicksBefore = p.clicks();
    // Taken before the tap, so the wait measured below includes the tap's own frames.
    auto pressed = p.app.engine().time().frameCount();
    ASSERT_TRUE(p.app.play("tap BackBtn\n"));
    EXPECT_EQ(p.clicks(), clicksBefore + 1);
    EXPECT_TRUE(p.screen->m_srcVideo->isPlaying()) << "the video plays on during the click";
    ASSERT_TRUE(p.app.runUntilScene("qel_Loading"));
    // Frames are turned into seconds at 60 a second, so the result does not depend on how fast the
    // machine runs: a clip of half a second would need at least 30 frames.
    double waited = static_cast<double>(p.app.engine().time().frameCount() - pressed) / 60.0;
    EXPECT_GE(waited, p.app.engine().resources().clip("BtnSnd")->length());
    ASSERT_TRUE(p.app.runUntilScene("qel_AR"));
    EXPECT_EQ(p.loads("qel_Loading"), 2) << "to the video and back";
}

TEST(VideoScreen, TheEndDuringTheBackButtonsClickMovesOnlyOnce) {
    Playing p;
    ASSERT_TRUE(p.untilState("first_frame"));
    // Played to its last pictures and held there, with time for the decoder to reach the
    // file's end; then the button is pressed and the video let go: it ends within the click.
    p.screen->m_srcVideo->SetSeekBarValue(0.97f);
    // Waits until the seek has shown its effect; a pause straight after the seek could hold an
    // earlier picture.
    ASSERT_TRUE(p.app.runUntil([&] { return p.screen->m_srcVideo->frameIndex() >= 97; }));
    p.screen->PauseVideo();
    // No frames are run in this loop, so the decoder is given real time instead. The limit of 30
    // seconds turns a decoder that never finishes into a failed assertion and not a hang.
    auto watchdog = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!p.screen->m_srcVideo->decodedToTheEnd() && std::chrono::steady_clock::now() < watchdog)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(p.screen->m_srcVideo->decodedToTheEnd());
    // Called directly and not tapped through a script, so that no frame runs between the two
    // calls: the click has begun before the held video can move on to its end.
    p.screen->GotoAR();
    p.screen->PlayVideo();
    ASSERT_TRUE(p.untilState("end"));
    ASSERT_TRUE(p.app.runUntilScene("qel_AR"));
    // Half a second more, so that a second move, if one were started, would show in the trace and
    // the counts below.
    p.app.frames(30);
    // The click, then the end, then the move: the end came while the click played.
    std::vector<std::string> order;
    // Scenes are noted only once a click or an end has been noted, which leaves out the scene
    // loads that brought the app to the video.
    for (const auto& e : p.app.trace()) {
        if (e["event"] == "sound" && e["clip"] == "BtnSnd") order.push_back("click");
        if (e["event"] == "video" && e["state"] == "end") order.push_back("end");
        if (e["event"] == "scene" && !order.empty()) order.push_back(e["name"]);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"click", "end", "qel_Loading", "qel_AR"}));
    EXPECT_EQ(p.loads("qel_Loading"), 2) << "to the video and back, once";
    EXPECT_EQ(p.loads("qel_AR"), 1);
}

TEST(VideoScreen, TheFrameAndTheBackButtonFollowTheScreensShape) {
    Playing p;
    struct Case {
        int width, height;
        orient expected;
        // The upright case's 0.5625 is its width over its height, 1080 / 1920. The square screen
        // counts as wide and keeps the full size.
        float scale;
        engine::Vec2 button;  // the canvas's top left when upright, the picture's when wide
    } cases[] = {
        {1080, 1920, orient::Vertical, 0.5625f, {20 - 360, 640 - 20}},
        {1920, 1080, orient::Horizontal, 1.0f, {20 - 640, 360 - 10}},
        {1000, 1000, orient::Horizontal, 1.0f, {20 - 640, 360 - 10}},
    };
    for (const auto& c : cases) {
        p.app.rig().screen().fitTo(c.width, c.height);
        p.app.frames(2);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(p.screen->currentOrient, c.expected);
        EXPECT_EQ(p.screen->m_iOrgWidth, c.width);
        EXPECT_EQ(p.screen->m_iOrgHeight, c.height);
        engine::Vec3 scale = p.screen->videoUI->transform().localScale();
        EXPECT_FLOAT_EQ(scale.x, c.scale);
        EXPECT_FLOAT_EQ(scale.y, c.scale);
        EXPECT_FLOAT_EQ(scale.z, c.scale);
        // Positions are measured from the middle of the rectangle, so its left edge is at minus
        // half its width. Upright, a canvas of 720 x 1280 puts the button at 20 - 360 = -340 and
        // 640 - 20 = 620; wide, a picture of 1280 x 720 puts it at -620 and 350.
        engine::GameObject& against = c.expected == orient::Vertical ? *p.screen->currentCanvas : *p.screen->videoUI;
        engine::Rect rect = p.rectOf(against);
        float down = c.expected == orient::Vertical ? 20.0f : 10.0f;
        // Checked closely against the rectangle as it is now, then within one unit against the
        // table's fixed numbers. The second check catches a rectangle that is itself the wrong
        // size, which the first would follow.
        EXPECT_NEAR(p.backButton().x, 20 - rect.width / 2, 1e-3);
        EXPECT_NEAR(p.backButton().y, rect.height / 2 - down, 1e-3);
        EXPECT_NEAR(p.backButton().x, c.button.x, 1.0) << "the layout as made";
        EXPECT_NEAR(p.backButton().y, c.button.y, 1.0);
    }
}

TEST(VideoScreen, TurningTheDeviceResizesUntilTheVideoIsStopped) {
    Playing p;
    ASSERT_TRUE(p.untilState("first_frame"));
    p.app.rig().screen().fitTo(1080, 1920);
    p.app.frames(1);
    ASSERT_EQ(p.screen->currentOrient, orient::Vertical);
    // Turning swaps the sides of the 1080 x 1920 screen, hence the width of 1920 expected below.
    p.app.rig().screen().setDeviceOrientation(engine::ScreenOrientation::LandscapeLeft);
    p.app.frames(1);
    EXPECT_EQ(p.screen->currentOrient, orient::Horizontal) << "the next frame";
    EXPECT_EQ(p.screen->m_iOrgWidth, 1920);

    int clicksBefore = p.clicks();
    // StopVideo plays the click itself, so the count rises although no button is tapped.
    p.screen->StopVideo();
    EXPECT_EQ(p.clicks(), clicksBefore + 1);
    EXPECT_FALSE(p.screen->m_srcVideo->isPlaying());
    EXPECT_FALSE(p.screen->m_bUpdate);
    p.app.rig().screen().setDeviceOrientation(engine::ScreenOrientation::Portrait);
    p.app.frames(3);
    EXPECT_EQ(p.screen->currentOrient, orient::Horizontal) << "stopped: the layout stays";
    EXPECT_EQ(p.screen->m_iOrgWidth, 1920);
    // Five seconds of frames, in which an end wrongly reported for the stopped video would have
    // taken the app away from this scene.
    p.app.frames(300);
    EXPECT_EQ(p.app.engine().scenes().activeSceneName(), "qel_Ani") << "a stopped video does not end";
    // The device was turned upright while the video was stopped; playing again must pick up that
    // missed turn within one frame, with no new turn to prompt it.
    p.screen->PlayVideo();
    p.app.frames(1);
    EXPECT_EQ(p.screen->currentOrient, orient::Vertical) << "playing again, it follows again";
}

TEST(VideoScreen, PausingHoldsThePicture) {
    Playing p;
    ASSERT_TRUE(p.untilState("first_frame"));
    p.app.frames(20);
    p.screen->PauseVideo();
    // The texture's generation stands for its picture, so no pixels need comparing: it must be the
    // same after sixty frames, one second of playing time.
    auto held = p.screen->m_srcVideo->texture()->generation;
    p.app.frames(60);
    EXPECT_EQ(p.screen->m_srcVideo->texture()->generation, held);
    EXPECT_EQ(p.app.engine().scenes().activeSceneName(), "qel_Ani");
}

// Each file that cannot be played leaves the screen as it is, with the message and the
// back-to-camera button, which still goes back.
TEST(VideoScreen, AVideoThatCannotBePlayedSaysSoAndTheScreenStays) {
    // Declared ahead of the cases because their files are made in this folder and must last until
    // the final case has copied its own.
    testing_support::TempDir files;
    std::string text = files.path() + "/notes.txt";
    std::ofstream(text) << "this is not a video";
    struct Case {
        const char* what;
        std::string from;  // empty: no file at all
    } cases[] = {
        {"missing", ""},
        {"not a video", text},
        {"cut short", testing_support::videoCopy(files, "cut.mp4", 0.6)},
        {"pictures of 8192 x 8192",
         testing_support::generatedVideo(
             files, "big.mp4", "-f lavfi -i color=c=blue:s=8192x8192:r=25:d=0.04 -c:v libx264 -preset ultrafast -pix_fmt yuv420p")},
        {"its sound 100000 s in",
         testing_support::generatedVideo(files, "late.mp4",
                                         "-f lavfi -i color=c=red:s=16x16:r=25:d=1 -itsoffset 100000 -f lavfi -i sine=d=1 -c:v libx264 "
                                         "-preset ultrafast -c:a aac -pix_fmt yuv420p")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new app for each case, so that no state, scene or message of one file can satisfy the
        // checks of the next.
        VideoScreenApp s;
        if (!c.from.empty()) s.putVideo(3, kPage, c.from);
        s.open(3, kPage);
        auto* screen = s.app.engine().findComponent<Video_Controll>();
        ASSERT_NE(screen, nullptr);
        // The list is checked for being empty first, since back() on an empty vector is undefined.
        // The error must be the latest state, not merely one of them.
        ASSERT_TRUE(s.app.runUntil([&] { return !s.videoStates().empty() && s.videoStates().back() == "error"; }));
        // Two seconds more, to show that the error does not send the app back to the camera by
        // itself.
        s.app.frames(120);
        EXPECT_EQ(s.app.engine().scenes().activeSceneName(), "qel_Ani");
        EXPECT_TRUE(screen->errorMessage->activeInHierarchy());
        EXPECT_TRUE(screen->backBtn->activeInHierarchy());
        ASSERT_TRUE(s.app.play("tap BackBtn\n"));
        EXPECT_TRUE(s.app.runUntilScene("qel_AR"));
    }
}

TEST(VideoScreen, WithSoundSwitchedOffThePlayersOwnVolumeIsZero) {
    VideoScreenApp s;
    // The setting is kept as the text "True" or "False", and is written before the screen opens so
    // that the player starts with it.
    s.app.engine().prefs().setString("IsMute", "True");
    s.putVideo(3, kPage);
    s.open(3, kPage);
    s.app.frames(2);
    auto* screen = s.app.engine().findComponent<Video_Controll>();
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->m_srcVideo->volume(), 0.0f);
    // The tap turns the sound on again: the volume of the player already running changes without
    // reopening the screen, and the setting is stored for later.
    ASSERT_TRUE(s.app.play("tap SoundOff\n"));
    EXPECT_FLOAT_EQ(screen->m_srcVideo->volume(), 1.0f);
    EXPECT_EQ(s.app.engine().prefs().getString("IsMute"), "False");
}

// Opened on its own, without the app: the stand-alone video of book 1's folder, over and over.
TEST(VideoScreen, WithoutTheAppItLoopsTheStandAloneVideo) {
    testing_support::StandAloneVideoScreen alone(buildVideoScene);
    engine::Engine& engine = alone.rig.engine();
    auto* screen = engine.findComponent<Video_Controll>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->m_srcVideo->loop);
    EXPECT_EQ(screen->m_srcVideo->path(), alone.video);
    // 360 frames are six seconds of the engine's time, past the first end of the video. The short
    // sleeps add up to at least 0.18 s of real time for the decoder, which the simulated frames
    // alone do not give it.
    for (int i = 0; i < 6 * 60; ++i) {
        alone.rig.frames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_TRUE(screen->m_srcVideo->isPlaying()) << "six seconds into a four-second video";
    EXPECT_EQ(engine.scenes().activeSceneName(), "qel_Ani");
}

// A phone's portrait video, stored on its side with the turn in its display matrix, is shown
// upright and portrait: as tall as the frame, as wide as its own shape makes it, in the
// frame's middle.
TEST(VideoScreen, APhonesPortraitVideoIsShownUprightInItsOwnShape) {
    testing_support::TempDir dir;
    // Stored landscape, 128 x 72: what will be the top (red) on the left.
    std::string stored =
        testing_support::generatedVideo(dir, "stored.mp4",
                                        "-f lavfi -i color=red:s=64x72:d=1 -f lavfi -i color=blue:s=64x72:d=1 -filter_complex hstack "
                                        "-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    // The generator reports failure by an empty path, so this stops the test before a missing file
    // is taken for a playback error.
    ASSERT_FALSE(stored.empty());
    // The turn brings the stored left side to the top, and 128 x 72 becomes 72 x 128.
    std::string phone = testing_support::turnedVideo(dir, stored, "phone.mp4", 270);
    ASSERT_FALSE(phone.empty());
    testing_support::StandAloneVideoScreen alone(buildVideoScene);
    auto& engine = alone.rig.engine();
    auto display = engine::SdlDisplay::openOffscreen(engine.screen().width(), engine.screen().height(), engine.log(),
                                                     std::string(NURA_ASSETS_DIR) + "/sprites");
    ASSERT_NE(display, nullptr);
    // The hook holds the display and the engine by reference, so both must outlive the last frame
    // that is run.
    engine.addFrameHook(engine::FramePhase::Drawing, [&] { display->draw(engine); });
    auto* screen = engine.findComponent<Video_Controll>();
    ASSERT_NE(screen, nullptr);
    // Takes the place of the stand-alone video that the screen was set up with.
    screen->m_srcVideo->Load("file://" + phone);
    const auto& texture = *screen->m_srcVideo->texture();
    // The width of 72 tells the turned video from both the stand-alone one and an unturned
    // picture, which would be 128 wide. The frame index makes sure that its pictures have begun to
    // arrive.
    ASSERT_TRUE(testing_support::framesWithPausesUntil(
        alone.rig, [&] { return texture.width == 72 && screen->m_srcVideo->frameIndex() >= 2; }, 600, std::chrono::milliseconds(2)));
    EXPECT_EQ(texture.height, 128) << "upright: as tall as the stored picture is wide";
    std::string shot = dir.path() + "/shot.png";
    // The picture is taken when a frame is drawn, so one frame has to run between the request and
    // its result.
    display->requestScreenshot(shot);
    alone.rig.frames(1);
    ASSERT_EQ(display->screenshotResult(), std::optional<bool>(true));
    testing_support::ScreenPicture picture(shot);
    ASSERT_TRUE(picture.loaded());
    // The frame is 720 x 405 in the middle of the 720 x 1280 screen; the picture fills its
    // height, 228 wide, from x 246 to 474.
    using testing_support::ScreenPicture;
    // The width comes from the frame's height: 405 x 72 / 128 is about 228, or 114 to each side of
    // x 360. Rows count from the bottom, so 640 + 150 is in the upper half. Points at x 260 and
    // 230 lie either side of the left edge at 246, and 490 is past the right edge at 474.
    // Unturned, the 16:9 picture would fill the whole frame and leave no black there. The wide
    // tolerance for red and blue allows for the colour lost in video coding.
    const SDL_Color red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    EXPECT_TRUE(ScreenPicture::near(picture.at(360, 640 + 150), red, 60)) << "red on top, as it was filmed";
    EXPECT_TRUE(ScreenPicture::near(picture.at(360, 640 - 150), blue, 60)) << "blue below";
    EXPECT_TRUE(ScreenPicture::near(picture.at(260, 640 + 100), red, 60)) << "the picture reaches its own width";
    EXPECT_TRUE(ScreenPicture::near(picture.at(230, 640 + 100), black, 20)) << "beside it, the frame's black";
    EXPECT_TRUE(ScreenPicture::near(picture.at(490, 640 - 100), black, 20));
}

}  // namespace
