// A downloaded book's interactive content opened from the real shelf, in the real container
// scene with the demo content and its characters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/core/DataManager.h"
#include "engine/core/Log.h"
#include "engine/headless/SimulatedScreen.h"
#include "engine/sdl/SdlDisplay.h"
#include "vision/VideoCaptureAPI.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/UsedDevice.h"

namespace {

using testing_support::ScreenPicture;
using testing_support::UsedShelf;

// Pictures of what the app draws, off-screen, each of the frame after it is asked for.
class Pictures {
public:
    explicit Pictures(testing_support::AppRig& app) : app_(app) {
        auto& e = app.engine();
        display_ = engine::SdlDisplay::openOffscreen(e.screen().width(), e.screen().height(), e.log(),
                                                     std::string(NURA_ASSETS_DIR) + "/sprites");
        EXPECT_NE(display_, nullptr);
        if (display_) e.addFrameHook(engine::FramePhase::Drawing, [this, &e] { display_->draw(e); });
    }
    std::string take(const std::string& name) {
        std::string path = dir_.path() + "/" + name + ".png";
        display_->requestScreenshot(path);
        app_.frames(1);
        EXPECT_EQ(display_->screenshotResult(), std::optional<bool>(true)) << name;
        return path;
    }

private:
    testing_support::AppRig& app_;
    testing_support::TempDir dir_;
    std::unique_ptr<engine::SdlDisplay> display_;
};

bool contentLoaded(testing_support::AppRig& app, const std::string& name) {
    for (const auto& e : app.traced("content_load"))
        if (e["name"] == name && e["state"] == "loaded") return true;
    return false;
}

// A landscape window's screen: it keeps its shape whatever orientation the app asks for.
void landscapeWindow(engine::EngineSetup& setup) {
    auto screen = std::make_unique<engine::SimulatedScreen>(1280, 720);
    screen->keepShape();
    setup.screen = std::move(screen);
}

}  // namespace

TEST(ContentScreen, TheBandsBesideALandscapeViewAreBlackNotWhatTheShelfLeftThere) {
    UsedShelf used({1}, {1}, landscapeWindow);
    auto& app = used.app;
    Pictures pictures(app);
    pictures.take("shelf");
    ASSERT_TRUE(app.play("tap Page_0/Item_0/Book_Front/Camera_Btn/Content_Btn\n"));
    ASSERT_TRUE(app.runUntil([&] { return contentLoaded(app, "qel_sub1_book01"); }, 3000, "the content"));
    app.frames(30);
    ScreenPicture content(pictures.take("content"));
    ASSERT_TRUE(content.loaded());
    ASSERT_EQ(content.width(), 1280);
    ASSERT_EQ(content.height(), 720);
    // The upright 9:16 view is 405 pixels wide in the middle; the bands are the rest.
    const SDL_Color black{0, 0, 0, 255};
    EXPECT_EQ(content.differing(0, 0, 430, 720, black), 0) << "the left band";
    EXPECT_EQ(content.differing(850, 0, 430, 720, black), 0) << "the right band";
    EXPECT_GT(content.differing(440, 0, 400, 720, black), 400 * 720 / 2) << "the view itself";
}

// The camera that the content's back button opens knows the pages of the content's book,
// whether or not an earlier camera entry had left a book's set-up behind.
TEST(ContentScreen, BackFromABooksContentTheCameraRecognisesThatBooksPages) {
    struct Case {
        const char* what;
        const char* leftBehind;  // the tracking set-up before the content was opened
    };
    for (const Case& c : {Case{"without a set-up", ""}, Case{"after book 3's camera", "AR_Object_03"}}) {
        std::string why;
        ASSERT_TRUE(vision::VideoCaptureAPI::instance()->choose(
            "file:" + std::string(NURA_BUILD_DIR) + "/demo/pages/qel_031_02_2D.png", why))
            << why;
        {
            UsedShelf used({1, 3}, {1, 3});
            auto& app = used.app;
            DataManager::currentTracker = c.leftBehind;
            ASSERT_TRUE(app.play("tap Page_0/Item_0/Book_Front/Camera_Btn/Content_Btn\n")) << c.what;
            ASSERT_TRUE(app.runUntil([&] { return contentLoaded(app, "qel_sub1_book01"); }, 3000, "the content")) << c.what;
            ASSERT_TRUE(app.play("wait 0.5s\ntap BackBtn\nuntil scene qel_AR timeout 20\n")) << c.what;
            EXPECT_EQ(DataManager::currentTracker, "AR_Object_01") << c.what;
            ASSERT_TRUE(app.runUntil([&] { return !app.traced("page_found").empty(); }, 600, "a page")) << c.what;
            EXPECT_EQ(app.traced("page_found").front()["tracker"], "qel_031_02_2D") << c.what;
            EXPECT_FALSE(app.engine().log().contains("no tracking set-up")) << c.what;
        }
        vision::VideoCaptureAPI::instance()->pvCamera_delete();
        vision::VideoCaptureAPI::instance()->choose("", why);
    }
}
