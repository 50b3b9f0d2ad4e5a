/*
 * Runs the whole app against a fake service and checks where its answer to the version question
 * leads: to the shelf, to the update dialog, or straight to the store. A test sets the fake's
 * answer before it starts the app, startAndSettle then runs frames until one of these outcomes is
 * reached, and the checks read the engine, the trace and the list of requests the service
 * received. The versions are worked out from AppVersion::kCode, so the cases stay older, equal or
 * newer when that constant changes.
 */
#include <gtest/gtest.h>

#include "app/core/AppVersion.h"
#include "tests/support/AppRig.h"
#include "tests/support/TestHttpServer.h"

#include "engine/platform/DialogService.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformKind.h"

using testing_support::AppRig;
using testing_support::FakeService;

namespace {
const char* kUpdateMessage = "새로운 업데이트가 있습니다.\n 마켓으로 이동 합니다.";

// Starts the app against the service and runs until the shelf opens or a dialog shows.
void startAndSettle(AppRig& app) {
    // The wait needs all three conditions: off the devices a newer version quits with neither a
    // dialog nor the shelf scene, so without quitRequested that test would have nothing to stop
    // on.
    app.start();
    app.runUntil([&] {
        return app.engine().scenes().activeSceneName() == "qel_Main" || app.engine().dialogs().anyShowing() || app.engine().quitRequested();
    });
}
}  // namespace

TEST(VersionCheck, AnswersThatLeadToTheBookList) {
    struct Case {
        std::string answer;
        int status;
    };
    const std::string same = std::to_string(AppVersion::kCode), newer = std::to_string(AppVersion::kCode + 1),
                      older = std::to_string(AppVersion::kCode - 1);
    // The answers fall short of "newer" in different ways: an equal or older number, no Version
    // key, an array or a bare string at the top, a trailing letter, a boolean, or no JSON at all.
    // The last one does hold a newer version, but it arrives with status 500, so its body must not
    // count.
    const Case cases[] = {
        {R"({"Version":)" + same + "}", 200},
        {R"({"Version":")" + same + R"("})", 200},
        {R"({"Version":)" + older + R"(,"upDataURL":""})", 200},
        {R"({"upDataURL":"x"})", 200},
        {"[" + newer + "]", 200},
        {R"(")" + newer + R"(")", 200},
        {R"({"Version":")" + newer + R"(a"})", 200},
        {R"({"Version":true})", 200},
        {"not json", 200},
        {"", 200},
        {R"({"Version":)" + newer + "}", 500},
    };
    for (const auto& c : cases) {
        // A new service and app for each case keep the request list and the trace from carrying
        // over. The service is declared first, so it outlives the app that talks to it.
        FakeService service;
        service.version = c.answer;
        service.versionStatus = c.status;
        AppRig app(service.address());
        startAndSettle(app);
        EXPECT_EQ(app.engine().scenes().activeSceneName(), "qel_Main") << c.answer;
        // Two requests are the version question and then the book list; a count of one would mean
        // that the app stopped at the version.
        EXPECT_EQ(service.asked.size(), 2u) << c.answer;
        EXPECT_TRUE(app.traced("dialog").empty()) << c.answer;
    }
}

TEST(VersionCheck, UnreachableServiceStillOpensTheShelfWithoutAMessage) {
    testing_support::ClosedPort nobody;
    AppRig app("http://127.0.0.1:" + std::to_string(nobody.port()));
    startAndSettle(app);
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "qel_Main");
    EXPECT_TRUE(app.traced("dialog").empty());
    auto requests = app.traced("request");
    ASSERT_EQ(requests.size(), 2u);
    // The first request is the version question, which ends in an error here; the list must still
    // be asked for after it.
    EXPECT_FALSE(requests[0]["error"].is_null());
    EXPECT_NE(requests[1]["url"].get<std::string>().find("/service/list_cdn.aspx?appid=2131"), std::string::npos);
}

TEST(VersionCheck, NewerVersionOnADeviceShowsTheUpdateDialogAndNoBookList) {
    struct Case {
        const char* press;  // null: dismissed with the back key
        bool opensStore;
    };
    // Each of the three ways out quits the app, and only 확인 opens the store as well. The back key
    // has the same result as 종료.
    const Case cases[] = {{"종료", false}, {"확인", true}, {nullptr, false}};
    for (const auto& c : cases) {
        FakeService service;
        service.version = R"({"Version":)" + std::to_string(AppVersion::kCode + 1) + R"(,"upDataURL":"https://store.example/nura"})";
        AppRig app(service.address());
        startAndSettle(app);
        ASSERT_TRUE(app.engine().dialogs().anyShowing());
        auto* dialog = app.engine().dialogs().top();
        EXPECT_EQ(dialog->title(), "NURA과학");
        EXPECT_EQ(dialog->message(), kUpdateMessage);
        EXPECT_EQ(dialog->captions(), (std::vector<std::string>{"종료", "확인"}));
        if (c.press) {
            app.engine().dialogs().press(c.press);
        } else {
            // A queued key is only handled when a frame runs, whereas press() has its effect by
            // the time it returns.
            app.engine().input().queueKeyPress(engine::Key::Escape);
            app.frames(1);
        }
        EXPECT_TRUE(app.engine().quitRequested()) << (c.press ? c.press : "dismissed");
        EXPECT_EQ(app.rig().urls().opened(),
                  c.opensStore ? std::vector<std::string>{"https://store.example/nura"} : std::vector<std::string>{});
        EXPECT_EQ(service.asked.size(), 1u) << "the book list is not asked for";
        EXPECT_FALSE(DataManager::isBack) << "the dialog took the back key";
    }
}

TEST(VersionCheck, EmptyStoreLinkKeepsTheBuiltInOne) {
    FakeService service;
    // The version is a quoted number this time and 7 ahead, so neither the quotes nor a gap of
    // more than one may hide the update.
    service.version = R"({"Version":")" + std::to_string(AppVersion::kCode + 7) + R"(","upDataURL":""})";
    AppRig app(service.address());
    startAndSettle(app);
    ASSERT_TRUE(app.engine().dialogs().press("확인"));
    EXPECT_EQ(app.rig().urls().opened(), (std::vector<std::string>{"market://details?id=kr.nura.science"}));
}

TEST(VersionCheck, NewerVersionOffTheDevicesGoesToTheStoreWithoutADialog) {
    FakeService service;
    service.version = R"({"Version":)" + std::to_string(AppVersion::kCode + 1) + "}";
    // Only the platform differs from the device test above: there a newer version waits for a
    // press, here it acts at once.
    AppRig app(service.address(), [](engine::EngineSetup& setup) { setup.platform = engine::PlatformKind::Editor; });
    startAndSettle(app);
    EXPECT_TRUE(app.engine().quitRequested());
    EXPECT_TRUE(app.traced("dialog").empty());
    // Exactly one opened link and one quit show that the update path ran once, although no button
    // was there to hold it back.
    EXPECT_EQ(app.traced("open_url").size(), 1u);
    EXPECT_EQ(app.traced("quit").size(), 1u);
}

TEST(VersionCheck, HostileAnswersAreLoggedShortAndTheShelfStillOpens) {
    struct Case {
        std::string answer;
        const char* logged;
    };
    const std::size_t kDeep = 200000;
    // Each answer strains a different step: nesting far past the limit of 64, a number too large
    // for a double, and valid JSON of the wrong kind whose text is long enough to flood the log.
    const Case cases[] = {
        {std::string(kDeep, '[') + std::string(kDeep, ']'), "version answer is not JSON (nested deeper than 64 levels)"},
        {"[" + std::string(100000, '1') + "]", "version answer is not JSON (item 0: number overflow"},
        {"[\"" + std::string(300000, 'x') + "\"]", "version answer is an array, not an object: [\"xxx"},
    };
    for (const auto& c : cases) {
        FakeService service;
        service.version = c.answer;
        AppRig app(service.address());
        startAndSettle(app);
        EXPECT_EQ(app.engine().scenes().activeSceneName(), "qel_Main");
        EXPECT_TRUE(app.engine().log().contains(c.logged)) << c.logged;
        // The answers are 100002 to 400000 characters long, so a log line under 1000 proves that
        // the text was cut. The failure message is cut to 80 for the same reason.
        for (const auto& line : app.engine().log().history()) EXPECT_LT(line.text.size(), 1000u) << line.text.substr(0, 80);
    }
}
