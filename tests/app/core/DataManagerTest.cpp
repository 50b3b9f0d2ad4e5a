/*
 * Runs the app frame by frame and checks the manager and the request helper, both of which outlive
 * scene loads. The app tests start on the shelf, act on the manager or queue a key, then run a
 * frame or more, because keys and the listener volume are handled inside a frame. Results are read
 * from static flags, from engine state and from the trace, which holds what happened since the app
 * started. The two number helpers are checked on their own, without an app.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/storage/PrefsStore.h"
#include "tests/support/AppRig.h"
#include "tests/support/TestHttpServer.h"

using testing_support::AppRig;
using testing_support::FakeService;

using OnTheShelf = testing_support::ShelfApp;

TEST(DataManager, SecondManagerDestroysItselfAndCallbacksRunOnce) {
    FakeService service;
    AppRig app(service.address());
    app.start();
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    DataManager* first = DataManager::current.get();
    // This list entry and the static flag below are marks: both must be unchanged after the second
    // manager has come and gone.
    first->bookVersionList[4] = 7;
    DataManager::isDupge = true;
    // A value that any load of the store would say it cannot read.
    app.engine().prefs().setString("bookUse", "not a list");

    // Loading Start again brings a second manager into being while the first is kept. The extra
    // frames give the copy time to destroy itself.
    app.engine().scenes().loadScene("Start");
    ASSERT_TRUE(app.runUntilScene("Start"));
    app.frames(2);
    EXPECT_EQ(DataManager::current.get(), first);
    EXPECT_EQ(first->bookVersionList[4], 7);
    EXPECT_TRUE(DataManager::isDupge);
    EXPECT_EQ(app.engine().find("DataManager"), &first->gameObject()) << "the copy's object is gone";
    EXPECT_EQ(WWWHelper::current->subscriberCount(), 1u) << "the copy left the request event";
    EXPECT_FALSE(app.engine().log().contains("stored bookUse 'not a list'")) << "the copy read the store";

    // With the copy still subscribed to the request event, this callback would run twice for one
    // answer. The three frames after the first call leave room for such a second one to show up.
    int calls = 0;
    first->ServerGetURL(service.address() + "/service/version.aspx?appid=2131", 1,
                        [&](int, engine::WebRequest&, const DataManager::Parameters&) { ++calls; }, {});
    ASSERT_TRUE(app.runUntil([&] { return calls > 0; }));
    app.frames(3);
    EXPECT_EQ(calls, 1);
}

TEST(DataManager, BackKeyOpensTheQuitPopupOnceEvenTwice) {
    OnTheShelf s;
    auto& e = s.app.engine();
    e.input().queueKeyPress(engine::Key::Escape);
    s.app.frames(2);
    // The second press finds the popup open and must not show it again, so the trace holds one
    // quit_popup entry.
    e.input().queueKeyPress(engine::Key::Escape);
    s.app.frames(2);
    EXPECT_TRUE(DataManager::isBack);
    EXPECT_TRUE(s.app.manager().BackPopup->activeSelf());
    EXPECT_EQ(s.app.traced("quit_popup").size(), 1u);
    s.app.manager().SetBackPopupVisible(false);
    e.input().queueKeyPress(engine::Key::Escape);
    s.app.frames(2);
    EXPECT_TRUE(DataManager::isBack) << "closed, the popup opens again";
}

TEST(DataManager, OverlayAndPopupAreIndependent) {
    OnTheShelf s;
    DataManager& m = s.app.manager();
    m.SetDupgePopupVisible(true);
    EXPECT_TRUE(DataManager::isDupge);
    EXPECT_TRUE(m.DupgePopup->activeSelf());
    EXPECT_FALSE(m.BackPopup->activeSelf());
    m.SetDupgePopupVisible(false);
    EXPECT_FALSE(m.DupgePopup->activeSelf());
    // One entry for showing the cover and one for hiding it.
    auto overlay = s.app.traced("overlay");
    ASSERT_EQ(overlay.size(), 2u);
    EXPECT_EQ(overlay[0]["shown"], true);
}

TEST(DataManager, MuteReachesTheListenerVolumeEveryFrame) {
    OnTheShelf s;
    auto& audio = s.app.engine().audio();
    EXPECT_FLOAT_EQ(audio.listenerVolume(), 1.0f);
    s.app.manager().SaveIsMute_PP(true);
    s.app.frames(1);
    EXPECT_FLOAT_EQ(audio.listenerVolume(), 0.0f);
    // The manager writes the volume again in each frame, so a change made elsewhere lasts no
    // longer than the next frame while muted.
    audio.setListenerVolume(1.0f);  // something else turned it up
    s.app.frames(1);
    EXPECT_FLOAT_EQ(audio.listenerVolume(), 0.0f);
    EXPECT_EQ(s.app.engine().prefs().getString("IsMute"), "True");
}

TEST(DataManager, ManagerDrawsAboveTheScreensOfTheCurrentScene) {
    OnTheShelf s;
    auto& kept = s.app.engine().scenes().keptScene();
    // A newly kept object joins the end of the root list, behind the manager, and later roots draw
    // on top. Within one frame the manager must have moved itself back to the end, or its cover
    // and popup would lie under the newcomer.
    s.app.engine().createObject("Late");
    s.app.engine().scenes().keepAcrossLoads(*s.app.engine().find("Late"));
    s.app.frames(1);
    EXPECT_EQ(kept.rootObjects().back(), &s.app.manager().gameObject());
}

TEST(DataManager, RotationSetting) {
    OnTheShelf s;
    auto& screen = s.app.rig().screen();
    DataManager& m = s.app.manager();

    // Turning rotation off forces a landscape screen back to portrait.
    screen.setOrientation(engine::ScreenOrientation::LandscapeLeft);
    m.RotaionSetting(false);
    EXPECT_EQ(screen.orientation(), engine::ScreenOrientation::Portrait);

    // Upside down already counts as portrait, so it is left as it is.
    screen.setOrientation(engine::ScreenOrientation::PortraitUpsideDown);
    m.RotaionSetting(false);
    EXPECT_EQ(screen.orientation(), engine::ScreenOrientation::PortraitUpsideDown);

    m.RotaionSetting(true);
    EXPECT_TRUE(DataManager::isAutoRotation);
    EXPECT_EQ(screen.requestedOrientation(), engine::ScreenOrientation::AutoRotation);
    // With rotation on, the screen follows the device. Turning it off afterwards must bring the
    // screen back from landscape.
    screen.setDeviceOrientation(engine::ScreenOrientation::LandscapeRight);
    EXPECT_EQ(screen.orientation(), engine::ScreenOrientation::LandscapeRight);
    m.RotaionSetting(false);
    EXPECT_FALSE(DataManager::isAutoRotation);
    EXPECT_EQ(screen.orientation(), engine::ScreenOrientation::Portrait);
}

TEST(DataManager, ClickSoundPlaysOnTheManagersOutput) {
    OnTheShelf s;
    s.app.manager().BtnSnd();
    ASSERT_TRUE(s.app.manager().audio);
    // The title's hello, then the click.
    ASSERT_EQ(s.app.manager().audio->oneShots().size(), 2u);
    EXPECT_EQ(s.app.manager().audio->oneShots()[0].clip->name(), DataManager::kTitleClip);
    EXPECT_EQ(s.app.manager().audio->oneShots()[1].clip->name(), "BtnSnd");
}

// However quick the start-up, the title art stays a while before the shelf, with its hello.
TEST(DataManager, TheTitleStaysAWhileWithItsHello) {
    OnTheShelf s;
    double shelfAt = -1;
    // Takes the first time the shelf was loaded; -1 means that it has not been seen yet.
    for (const auto& e : s.app.trace())
        if (e["event"] == "scene" && e["name"] == "qel_Main" && shelfAt < 0) shelfAt = e["time"].get<double>();
    ASSERT_GE(shelfAt, 0);
    // The small tolerance absorbs rounding in the summed frame times.
    EXPECT_GE(shelfAt, DataManager::kTitleSeconds - 1e-6);
    int hellos = 0;
    // The comparison adds 1 for each matching entry, so a repeated hello would give 2.
    for (const auto& e : s.app.trace()) hellos += e["event"] == "sound" && e["clip"] == DataManager::kTitleClip;
    EXPECT_EQ(hellos, 1);
}

TEST(DataManager, IntParseFastReadsDigitsWithoutChecks) {
    struct Case {
        const char* text;
        int value;
    };
    // Each character adds its code minus that of '0' to ten times the value so far, whatever it
    // is. "1a" gives 1 * 10 + (97 - 48) = 59, and "-1" gives -3 * 10 + 1 = -29. Large numbers wrap
    // at 32 bits: 4294967296 is 2^32 and ends at 0. The lowest int is written as a subtraction
    // because 2147483648 alone does not fit an int.
    const Case cases[] = {{"07", 7}, {"", 0}, {"033", 33}, {"1a", 59}, {"-1", -29}, {"4294967296", 0}, {"2147483648", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(DataManager::IntParseFast(c.text), c.value) << c.text;
}

TEST(DataManager, RoundFnGoesToTheEvenNeighbourAtHalves) {
    struct Case {
        float value;
        int rounded;
    };
    // 2.4999999f is nearer to 2.5 than to the next float below, so it is stored as exactly 2.5 and
    // goes to the even 2. 2.499999f stays below the half and rounds down in the ordinary way.
    const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {2.499999f, 2}, {2.4999999f, 2}, {1.6f, 2}, {-0.4f, 0}};
    for (const auto& c : cases) EXPECT_EQ(DataManager::roundFn(c.value), c.rounded) << c.value;
}

TEST(WWWHelper, OneHelperForTheWholeRun) {
    OnTheShelf s;
    WWWHelper& helper = WWWHelper::Instance(s.app.engine());
    EXPECT_EQ(&WWWHelper::Instance(s.app.engine()), &helper);
    s.app.engine().scenes().loadScene("Start");
    s.app.runUntilScene("Start");
    s.app.frames(1);
    EXPECT_EQ(&WWWHelper::Instance(s.app.engine()), &helper) << "it survives scene loads";
    EXPECT_EQ(&WWWHelper::container->scene(), &s.app.engine().scenes().keptScene());
}

TEST(WWWHelper, PostWithAnEmptyMapAndRequestsWithoutSubscribers) {
    testing_support::TestHttpServer http;
    // The starting text tells a request that came with an empty body from one that never came.
    std::string body = "unset";
    http.server.Post("/post", [&](const httplib::Request& req, httplib::Response& res) {
        body = req.body;
        res.set_content("done", "text/plain");
    });
    http.start();
    testing_support::EngineRig rig;
    // The static handle may still be set from an earlier test; cleared, it lets Instance make a
    // helper in this rig's engine.
    WWWHelper::current.reset();
    WWWHelper& helper = WWWHelper::Instance(rig.engine());
    int events = 0;
    // The helper hands the finished request, the action and the parameters to its subscribers and
    // does not call the action itself. A subscriber has to do that, as here, which is why the
    // later request without one leaves the count at 1.
    auto id = helper.subscribe(
        [&](int requestId, engine::WebRequest& request, const WWWHelper::Callback& action, const WWWHelper::Parameters& parameters) {
            ++events;
            EXPECT_EQ(requestId, 5);
            EXPECT_EQ(request.text(), "done");
            EXPECT_EQ(std::any_cast<int>(parameters.at(0)), 42);
            if (action) action(requestId, request, parameters);
        });
    int actions = 0;
    helper.post(5, http.url("/post"), {}, [&](int, engine::WebRequest&, const WWWHelper::Parameters&) { ++actions; }, {42});
    // The answer comes over a real socket, so real time must pass between the simulated frames.
    // The limit of 2000 rounds ends the wait if nothing arrives.
    for (int i = 0; i < 2000 && events == 0; ++i) {
        rig.frames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_EQ(body, "");
    EXPECT_EQ(events, 1);
    EXPECT_EQ(actions, 1);

    helper.unsubscribe(id);
    helper.get(6, http.url("/nothing"), [&](int, engine::WebRequest&, const WWWHelper::Parameters&) { ++actions; }, {});
    rig.frames(200);
    EXPECT_EQ(actions, 1) << "without a subscriber nobody is called";
    // The handle is static and the rig ends with this test, so it is dropped here and not left for
    // the next one.
    WWWHelper::current.reset();
}
