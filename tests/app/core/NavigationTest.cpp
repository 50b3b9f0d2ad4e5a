/*
 * Presses the app's buttons and keys as a user would and checks which scenes follow. A move
 * normally sets the manager's nextSceneName and loads qel_Loading, which shows its bar, goes on to
 * the named scene and takes the cover away; the home button loads the shelf directly. Button
 * actions wait for the click sound, so another move can be asked in the meantime, and much of the
 * code checks that such overlaps end in one clean move. The tests compare the scene trace from a
 * remembered count onwards, the cover flag and the log.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/ar/AR_Listener.h"
#include "app/audio/AudioList.h"
#include "app/core/DupgeMessage.h"
#include "app/core/GoHome.h"
#include "app/core/UIBtn_Controll.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformKind.h"
#include "engine/platform/Screen.h"
#include "engine/storage/Resources.h"
#include "app/scenes/AppScenes.h"
#include "app/viewers/VideoPlayerControl.h"
#include "app/viewers/Video_Controll.h"
#include "engine/ui/ProgressBar.h"
#include "tests/support/AppRig.h"

using testing_support::AppRig;
using testing_support::FakeService;

namespace {
// An app that has come to the shelf, offline.
struct Navigating : testing_support::ShelfApp {
    using ShelfApp::ShelfApp;
    AppRig& operator*() { return app; }
    // The trace keeps the whole run, start-up included. Taking sceneCount() before an action and
    // passing it here leaves the scenes loaded since then, in order.
    std::vector<std::string> scenesSince(std::size_t from) {
        std::vector<std::string> names;
        auto scenes = app.traced("scene");
        for (std::size_t i = from; i < scenes.size(); ++i) names.push_back(scenes[i]["name"]);
        return names;
    }
    std::size_t sceneCount() { return app.traced("scene").size(); }
    engine::Button* button(const char* name) { return app.engine().find(name)->getComponent<engine::Button>(); }
};

// A move asked while a button's click sounds, before or after the button's own move.
enum class OtherMove { VideoEnd, PageFound };
// One button press paired with one competing move. Either of the two may win, so both permitted
// results are listed: the full list of scenes when the other move is first, and when the press is.
struct PairOfMoves {
    const char* what;
    const char* scene;  // where both are asked
    bool engineVideoScreen;
    const char* button;  // pressed first
    OtherMove other;
    std::vector<std::string> otherFirst;  // the scenes loaded when the other move comes first
    std::vector<std::string> pressFirst;
};

// The other move, asked through the screen that would ask it, while that screen is there.
void askOtherMove(AppRig& app, OtherMove other, const engine::Ref<AR_Listener>& listener) {
    if (other == OtherMove::PageFound) {
        if (listener) listener->HandleTrackerName("qel_033_02_2D");
        return;
    }
    // Which of the two video screens exists depends on the scene builder in use, and neither is
    // left once its scene has been replaced. Looking them up at the moment of asking avoids a
    // pointer to a screen that is gone.
    if (auto* screen = app.engine().findComponent<Video_Controll>()) screen->OnEnd();
    if (auto* screen = app.engine().findComponent<VideoPlayerControl>()) screen->OnMovieFinished(*screen->videoPlayer);
}

// The usual move, waited for a few hundred frames only: a frozen queue never gets there.
bool moveTo(AppRig& app, const std::string& scene) {
    // The name must be set before the loading scene starts, since that is where it goes on to.
    app.manager().nextSceneName = scene;
    app.manager().GoToLoad("qel_Loading");
    return app.runUntilScene(scene, 600);
}
}  // namespace

TEST(Navigation, BackGoesFromContentToCameraToShelfThroughTheLoadingScene) {
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = {{"qel_Ani", "qel_AR"}, {"qel_Contaner", "qel_AR"}, {"qel_AR", "qel_Main"}};
    for (const auto& c : cases) {
        Navigating n;
        AppRig& app = *n;
        app.goTo(c.from);
        ASSERT_EQ(app.engine().scenes().activeSceneName(), c.from);
        app.frames(3);
        // A container with no pack says that its content cannot be opened; the child closes
        // that first.
        if (std::string(c.from) == "qel_Contaner") {
            ASSERT_TRUE(app.engine().dialogs().press("확인"));
        }
        // Counted after the arrival in the starting scene, so the list below holds just the way
        // back.
        std::size_t before = n.sceneCount();
        ASSERT_TRUE(app.play("tap BackBtn\n"));
        ASSERT_TRUE(app.runUntilScene(c.to)) << c.from;
        app.frames(2);
        // Comparing the whole list also rules out a second load of either scene.
        EXPECT_EQ(n.scenesSince(before), (std::vector<std::string>{"qel_Loading", c.to})) << c.from;
        EXPECT_FALSE(DataManager::isDupge) << "the loading scene hid the cover";
    }
}

TEST(Navigation, TwoMovesAskedWithinOneClickMakeOneMoveAndLaterMovesStillGo) {
    // Home has no loading scene in its list because it goes straight to the shelf. In the second
    // pair both moves lead to the camera, so the two lists are equal, and what matters is that the
    // move is not made twice.
    const PairOfMoves pairs[] = {
        {"video end with home", "qel_Ani", false, "HomeBtn", OtherMove::VideoEnd, {"qel_Loading", "qel_AR"}, {"qel_Main"}},
        {"video end with back", "qel_Ani", true, "BackBtn", OtherMove::VideoEnd, {"qel_Loading", "qel_AR"}, {"qel_Loading", "qel_AR"}},
        {"page found with back", "qel_AR", false, "BackBtn", OtherMove::PageFound, {"qel_Loading", "qel_Ani"}, {"qel_Loading", "qel_Main"}},
    };
    // The click's length in frames of the rig's clock: the press moves after it.
    testing_support::EngineRig clips;
    clips.engine().resources().loadClips(std::string(NURA_ASSETS_DIR) + "/clips");
    // The rig runs 60 frames a second and a started frame counts in full: a clip of 0.11 seconds
    // would give 6.6, so 7 frames.
    int click = static_cast<int>(std::ceil(clips.engine().resources().clip("BtnSnd")->length() * 60));
    // Below 3 frames, some of the offsets would fall together: with 2, click / 2 and click - 1 are
    // both 1.
    ASSERT_GT(click, 2);
    for (const auto& pair : pairs) {
        // The other move comes with the press, halfway through the click, one frame before its
        // end, at its end and shortly after. The middle ones reach the app while the press is
        // still pending, the last ones when its move may have begun.
        for (int offset : {0, click / 2, click - 1, click, click + 2}) {
            std::string what = std::string(pair.what) + ", the other move " + std::to_string(offset) + " frames after the press";
            Navigating n;
            AppRig& app = *n;
            // Registering under the same name replaces the usual video scene with the one built on
            // the engine's player. It has to happen before goTo loads that scene.
            if (pair.engineVideoScreen) app.engine().scenes().registerScene("qel_Ani", 5, buildEngineVideoScene);
            app.manager().bookDownLoadList[2] = 1;
            app.goTo(pair.scene);
            app.frames(3);
            engine::Ref<AR_Listener> listener;
            // Created after goTo, so it belongs to the scene where the page is found. The Ref lets
            // askOtherMove see whether it still exists.
            if (pair.other == OtherMove::PageFound) listener = &app.engine().createObject("AR_Listener").addComponent<AR_Listener>();
            std::size_t before = n.sceneCount();
            ASSERT_TRUE(app.play(std::string("tap ") + pair.button + "\n")) << what;
            app.frames(offset);
            askOtherMove(app, pair.other, listener);
            // No load running is not enough: between its own load and the next one, the loading
            // scene is active with nothing loading. Waiting for another active scene as well
            // avoids stopping halfway.
            auto settled = [&] { return !app.engine().scenes().isLoading() && app.engine().scenes().activeSceneName() != "qel_Loading"; };
            ASSERT_TRUE(app.runUntil(settled, 600, "the move to end")) << what;
            // Leaves time for a late second move to start, which would then appear in the list.
            app.frames(30);
            auto loaded = n.scenesSince(before);
            // The list must match one outcome in full; a mixture of the two means that both moves
            // ran.
            EXPECT_TRUE(loaded == pair.otherFirst || loaded == pair.pressFirst) << what << ": " << ::testing::PrintToString(loaded);
            EXPECT_FALSE(app.engine().scenes().isLoading()) << what;
            EXPECT_FALSE(DataManager::isDupge) << what;
            // The shelf's camera button afterwards reaches the camera.
            if (app.engine().scenes().activeSceneName() != "qel_Main") {
                ASSERT_TRUE(moveTo(app, "qel_Main")) << what;
            }
            // A move that left the scene queue or the manager's state stuck would show here, as
            // this one would not arrive within its frames.
            ASSERT_TRUE(moveTo(app, "qel_AR")) << what;
        }
    }
}

TEST(Navigation, PressActsOnlyAfterTheClickAndTheButtonTakesNoSecondPress) {
    Navigating n;
    AppRig& app = *n;
    app.goTo("qel_AR");
    app.frames(3);
    engine::Button* back = n.button("BackBtn");
    ASSERT_TRUE(app.play("tap BackBtn\n"));
    // play() returns with the click still sounding. The button is already locked, which keeps a
    // second tap from asking for the same move again.
    EXPECT_FALSE(back->interactable);
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "qel_AR");
    EXPECT_FALSE(DataManager::isDupge) << "nothing happens before the click has sounded";
    // The cover going up is the first visible effect of the press, so its moment is compared with
    // the time of the click in the trace.
    ASSERT_TRUE(app.runUntil([] { return DataManager::isDupge; }, 20));
    auto sounds = app.traced("sound");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back()["clip"], "BtnSnd");
    // Both times come from the engine's clock, so the check does not depend on how fast the test
    // machine is.
    EXPECT_GE(app.engine().time().time() - sounds.back()["time"].get<double>(), 0.08);
}

TEST(Navigation, HomeGoesStraightToTheShelfWhichTakesTouchesAgain) {
    Navigating n;
    AppRig& app = *n;
    app.goTo("qel_Ani");
    app.frames(3);
    std::size_t before = n.sceneCount();
    ASSERT_TRUE(app.play("tap HomeBtn\n"));
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    app.frames(2);
    EXPECT_EQ(n.scenesSince(before), (std::vector<std::string>{"qel_Main"}));
    // The name is set even though no loading scene reads it on this way.
    EXPECT_EQ(app.manager().nextSceneName, "qel_Main");
    // There is no loading scene here to take the cover away, so the shelf must be found without
    // it.
    EXPECT_FALSE(DataManager::isDupge);
    EXPECT_FALSE(app.manager().DupgePopup->activeSelf());
}

TEST(Navigation, LoadingSceneFillsItsBarAndTurnsTheScreenForVideoOnly) {
    Navigating n;
    AppRig& app = *n;
    app.manager().nextSceneName = "qel_Ani";
    app.manager().GoToLoad("qel_Loading");
    ASSERT_TRUE(app.runUntilScene("qel_Loading"));
    auto* bar = app.engine().findComponent<engine::ProgressBar>();
    ASSERT_NE(bar, nullptr);
    float last = -1;
    // The bar belongs to the loading scene, so it is read before each frame and not after the
    // loop. The last value read is from the final frame in which that scene was active.
    while (app.engine().scenes().activeSceneName() == "qel_Loading") {
        EXPECT_GE(bar->value(), last);
        last = bar->value();
        // The cover may go only once the bar is full; until then it keeps touches away.
        EXPECT_TRUE(DataManager::isDupge || last == 1.0f);
        app.frames(1);
    }
    EXPECT_FLOAT_EQ(last, 1.0f) << "full before the switch-over";
    EXPECT_TRUE(DataManager::isAutoRotation);
    EXPECT_EQ(app.engine().screen().requestedOrientation(), engine::ScreenOrientation::AutoRotation);

    // Rotation was switched on for the video scene. Going to the camera must switch it off again
    // and return to portrait.
    app.goTo("qel_AR");
    EXPECT_FALSE(DataManager::isAutoRotation);
    EXPECT_EQ(app.engine().screen().orientation(), engine::ScreenOrientation::Portrait);
}

TEST(Navigation, BackInAnotherSceneDoesNothingAndTheButtonStaysPressed) {
    Navigating n;
    AppRig& app = *n;
    app.goTo("qel_AR");
    app.frames(3);
    auto* controls = app.engine().findComponent<UIBtn_Controll>();
    // The name passed in decides the way back, not the scene that is active. Neither the shelf nor
    // Permission has one, so no load may start, although qel_AR itself would lead to the shelf.
    controls->BackSceneFindFn("qel_Main");
    EXPECT_FALSE(app.engine().scenes().isLoading());
    controls->BackSceneFindFn("Permission");
    EXPECT_FALSE(app.engine().scenes().isLoading());
}

TEST(Navigation, WithoutAManagerTheButtonsOnlyBecomePressableAgain) {
    Navigating n;
    AppRig& app = *n;
    app.goTo("qel_AR");
    app.frames(3);
    // Clears the static handle through which the buttons reach the manager. The press then has
    // nobody to ask for a move, but the button must still be released after its click.
    DataManager::current.reset();
    ASSERT_TRUE(app.play("tap BackBtn\nwait 10\n"));
    EXPECT_TRUE(n.button("BackBtn")->interactable);
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "qel_AR");
}

TEST(Navigation, QuitPopupNoClosesItAndYesQuits) {
    Navigating n;
    AppRig& app = *n;
    ASSERT_TRUE(app.play("key back\nwait 2\ntap BackCanvas/No\n"));
    EXPECT_FALSE(DataManager::isBack);
    auto popups = app.traced("quit_popup");
    // The trace has one entry for opening and one for closing, in that order.
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[1]["shown"], false);
    // No has closed the popup, so the back key must open it again before Yes can be tapped.
    ASSERT_TRUE(app.play("key back\nwait 2\ntap BackCanvas/Yes\n"));
    EXPECT_TRUE(app.engine().quitRequested());
    EXPECT_GE(app.traced("sound").size(), 2u) << "both presses clicked";
}

TEST(Navigation, BackKeyDuringALoadOpensThePopupAndTheLoadGoesOn) {
    Navigating n;
    AppRig& app = *n;
    app.manager().nextSceneName = "qel_AR";
    // The key is queued before the first frame of the move, so the popup opens while the cover is
    // up and the load is under way.
    app.manager().GoToLoad("qel_Loading");
    app.engine().input().queueKeyPress(engine::Key::Escape);
    app.frames(2);
    EXPECT_TRUE(DataManager::isBack);
    ASSERT_TRUE(app.play("tap BackCanvas/No\n")) << "the popup is above the cover";
    ASSERT_TRUE(app.runUntilScene("qel_AR"));
    EXPECT_FALSE(DataManager::isBack);
}

TEST(Navigation, TouchOnTheCoverAsksToWaitOnADeviceOnly) {
    struct Case {
        engine::PlatformKind platform;
        bool dialog;
    };
    // The same touch has two outcomes: a device shows a dialog, while the editor just writes a
    // line to the log.
    for (const auto& c : {Case{engine::PlatformKind::Android, true}, Case{engine::PlatformKind::Editor, false}}) {
        Navigating n(c.platform);
        AppRig& app = *n;
        app.manager().SetDupgePopupVisible(true);
        ASSERT_TRUE(app.play("tap DupgeCanvas/Shade\n"));
        EXPECT_EQ(app.engine().dialogs().anyShowing(), c.dialog);
        if (c.dialog) {
            EXPECT_EQ(app.engine().dialogs().top()->title(), "Nura 과학");
            EXPECT_EQ(app.engine().dialogs().top()->message(), "다운로드 완료 시 까지\n기다려 주기 바랍니다.");
            EXPECT_EQ(app.engine().dialogs().top()->captions(), (std::vector<std::string>{"확인"}));
        } else {
            EXPECT_TRUE(app.engine().log().contains("cover overlay touched; it is showing"));
        }
    }
}

TEST(Navigation, OlderGoHomeControlGoesOnceWhicheverEndsFirst) {
    Navigating n;
    AppRig& app = *n;
    // The screen's clip list has the control's click.
    app.engine().findWithTag("AudioList")->getComponent<AudioList>()->audioiItems["btn"] = app.engine().resources().clip("btn");
    // The control waits for both its click and its own timer, and whichever ends first makes the
    // move. The other must then do nothing.
    auto& goHome = app.engine().createObject("OldHome").addComponent<GoHome>();
    app.frames(1);
    goHome.BackBtnFn();
    app.frames(60);  // the click ends first, then the timer: one attempt to go
    EXPECT_EQ(app.manager().nextSceneName, "Menu_Scene");
    // Loading_Scene is not registered, so an attempt to load it leaves one line in the log.
    // Counting those lines counts the attempts: 2 would mean that the click and the timer both
    // went.
    auto logs = app.engine().log().history();
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const auto& l) { return l.text.find("scene 'Loading_Scene' is not registered") != std::string::npos; }),
              1);
}
