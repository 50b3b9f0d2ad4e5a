// The quit popup over the real screens: what would move the app on waits for its answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/core/DataManager.h"
#include "engine/platform/Input.h"
#include "tests/support/UsedDevice.h"
#include "vision/VideoCaptureAPI.h"

namespace {

using testing_support::AppRig;
using testing_support::UsedShelf;

bool traced(AppRig& app, const std::string& event, const std::string& key, const std::string& value) {
    for (const auto& e : app.traced(event))
        if (e.contains(key) && e[key] == value) return true;
    return false;
}

const std::string kPages = std::string(NURA_BUILD_DIR) + "/demo/pages/";

}  // namespace

// Three things that move the app to another screen happen while the quit popup shows: a
// load through the loading scene, a page found by the camera and a video's end. The screen
// stays until "아니오" closes the popup, and then the move goes on.
TEST(QuitPopup, NothingMovesOnBehindItUntilItIsAnswered) {
    struct Case {
        const char* what;
        const char* screen;                   // where the popup is opened
        std::function<void(AppRig&)> bring;   // to that screen, before the popup
        std::function<void(AppRig&)> happen;  // what would move the app on
        std::function<bool(AppRig&)> happened;
        const char* next;  // where it goes once answered
    };
    const Case cases[] = {
        {"a load", "qel_Main", [](AppRig&) {},
         [](AppRig& app) {
             app.manager().nextSceneName = "qel_AR";
             app.manager().GoToLoad("qel_Loading");
         },
         [](AppRig&) { return true; }, "qel_AR"},
        {"a page found", "qel_AR",
         [](AppRig& app) {
             DataManager::currentTracker = "AR_Object_03";
             app.goTo("qel_AR");
         },
         [](AppRig&) {
             std::string why;
             EXPECT_TRUE(vision::VideoCaptureAPI::instance()->showPicture(kPages + "qel_033_02_2D.png", why)) << why;
         },
         [](AppRig& app) { return !app.traced("page_found").empty(); }, "qel_Ani"},
        {"a video's end", "qel_Ani",
         [](AppRig& app) {
             DataManager::partNum = 3;
             app.manager().currentVideoName = "qel_033_02_2D_2M";
             app.goTo("qel_Ani");
         },
         [](AppRig&) {}, [](AppRig& app) { return traced(app, "video", "state", "end"); }, "qel_AR"},
    };
    for (const auto& c : cases) {
        std::string why;
        // The camera sees a picture that is no page until a page is put before it.
        ASSERT_TRUE(vision::VideoCaptureAPI::instance()->choose("file:" + std::string(NURA_ASSETS_DIR) + "/sprites/title_art.png", why))
            << why;
        {
            UsedShelf used({3}, {3});
            auto& app = used.app;
            c.bring(app);
            ASSERT_EQ(app.engine().scenes().activeSceneName(), c.screen) << c.what;
            ASSERT_TRUE(app.play("key back\nwait 2\n")) << c.what;
            ASSERT_TRUE(DataManager::isBack) << c.what;
            c.happen(app);
            ASSERT_TRUE(app.runUntil([&] { return c.happened(app); }, 1200, c.what)) << c.what;
            app.frames(120);
            EXPECT_EQ(app.engine().scenes().activeSceneName(), c.screen) << c.what << ": moved on behind the popup";
            ASSERT_TRUE(app.play("tap BackCanvas/No\n")) << c.what;
            EXPECT_TRUE(app.runUntilScene(c.next)) << c.what << ": the move goes on once answered";
        }
        vision::VideoCaptureAPI::instance()->pvCamera_delete();
        vision::VideoCaptureAPI::instance()->choose("", why);
    }
}
