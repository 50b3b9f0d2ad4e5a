/*
 * Runs the app from its start to the shelf and checks what it asks of the service, the store and
 * the user on the way. The path goes through the scenes Permission, Start and qel_Main, so
 * reaching qel_Main means that the permissions are settled and, when online, that the requests are
 * done. A test that needs stored values writes them between building the AppRig and calling start,
 * because the start reads or wipes them. Tests about permissions swap in their own permissions
 * object in the setup callback and then change its answers or press its dialogs while frames run.
 */
#include <gtest/gtest.h>

#include "app/core/PermissionNotice.h"
#include "app/core/RequestPermission.h"
#include "engine/desktop/AskingPermissions.h"
#include "engine/platform/DialogService.h"
#include "engine/headless/ScriptedPermissions.h"
#include "engine/platform/Permissions.h"
#include "engine/platform/Screen.h"
#include "engine/storage/PrefsStore.h"
#include "engine/ui/Text.h"
#include "tests/support/AppRig.h"

using testing_support::AppRig;
using testing_support::FakeService;

namespace {
const std::string kWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
const std::string kCamera = "android.permission.CAMERA";

// Gives the loaded scenes in the order they were traced; a scene loaded twice appears twice.
std::vector<std::string> sceneOrder(const AppRig& app) {
    std::vector<std::string> names;
    for (auto& e : app.traced("scene")) names.push_back(e["name"]);
    return names;
}
}  // namespace

// With no setup callback the rig is online and the permissions raise no dialog. The lists are
// compared whole, so a repeated request or an extra scene load would fail as much as a wrong
// order.
TEST(StartUp, OnlineWithPermissionsAsksVersionThenBookListThenOpensTheShelf) {
    FakeService service;
    AppRig app(service.address());
    app.start();
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    EXPECT_EQ(service.asked, (std::vector<std::string>{"version?appid=2131", "list?appid=2131"}));
    EXPECT_EQ(sceneOrder(app), (std::vector<std::string>{"Permission", "Start", "qel_Main"}));
    EXPECT_TRUE(app.traced("dialog").empty());
    EXPECT_EQ(app.engine().screen().sleepTimeout(), engine::SleepTimeout::NeverSleep);
}

// The service has an address and could answer, but nothing may be sent: the empty "request" trace
// shows that no request was even begun, not just that none arrived.
TEST(StartUp, OfflineOpensTheShelfAtOnceWithTheStoredCatalogue) {
    FakeService service;
    AppRig app(service.address(), testing_support::offline);
    app.start();
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    EXPECT_TRUE(service.asked.empty());
    EXPECT_TRUE(app.traced("dialog").empty());
    EXPECT_TRUE(app.traced("request").empty());
    EXPECT_EQ(app.manager().m_WebFileAddressArray[0], "");
}

// Two askers take turns here. The permission screen gives up after the repeated denials and opens
// Start, and there the manager goes on asking. The service hears nothing until both permissions
// are granted.
TEST(StartUp, MissingPermissionsAreAskedForEveryFrameUntilGranted) {
    FakeService service;
    AppRig app(service.address(), [](engine::EngineSetup& setup) {
        auto permissions = std::make_unique<engine::ScriptedPermissions>(engine::PermissionAnswer::Denied);
        setup.permissions = std::move(permissions);
    });
    // The engine owns this object; the reference lets the test change the answers while the app
    // runs.
    auto& permissions = app.rig().permissions();
    permissions.setAnswer(kCamera, engine::PermissionAnswer::Denied);
    app.start();
    ASSERT_TRUE(app.runUntilScene("Permission", 5));
    app.frames(1);
    ASSERT_EQ(app.engine().scenes().activeSceneName(), "Permission") << "the popup waits for its check button";
    app.engine().findComponent<RequestPermission>()->On_Check_Button();
    // The screen lets the user deny each once more, then opens the start scene all the same.
    ASSERT_TRUE(app.runUntilScene("Start", 200));
    app.frames(10);
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "Start");
    EXPECT_TRUE(service.asked.empty());
    // The count is compared over six frames because a single look could not tell an asker that has
    // stopped from one that goes on.
    std::size_t askedBefore = permissions.asked().size();
    app.frames(6);
    EXPECT_GT(permissions.asked().size(), askedBefore) << "the manager keeps asking";

    // The storage permission first: the camera is not asked for while storage is missing.
    permissions.setAnswer(kWrite, engine::PermissionAnswer::Granted);
    // A new answer counts only when the next question gets it, so the test waits until storage is
    // really held before it changes the camera's answer.
    ASSERT_TRUE(app.runUntil([&] { return permissions.isGranted(kWrite); }, 50));
    permissions.setAnswer(kCamera, engine::PermissionAnswer::Granted);
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    // The version and the book list, both sent only after the second grant.
    EXPECT_EQ(service.asked.size(), 2u);
}

// The list of keys is compared whole, so it fails if "leftover" survives the wipe and also if the
// first run writes a key more or less.
TEST(StartUp, FirstRunWritesExactlyTheFirstRunState) {
    FakeService service;
    service.bookList = "[]";
    AppRig app(service.address(), testing_support::offline);
    app.engine().prefs().setString("leftover", "from an older build");
    app.start();
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    auto& prefs = app.engine().prefs();
    EXPECT_EQ(prefs.keys(), (std::vector<std::string>{"IsInit", "IsMute", "IsPermissionSave", "bookDownLoad", "bookUse", "bookVersion"}));
    EXPECT_EQ(prefs.getString("IsPermissionSave"), "F");
    EXPECT_EQ(prefs.getString("IsInit"), "True");
    EXPECT_EQ(prefs.getString("IsMute"), "False");
    for (const char* key : {"bookUse", "bookVersion", "bookDownLoad"}) EXPECT_EQ(prefs.getString(key), "[0,0,0,0,0,0,0,0,0,0]") << key;
    // The first-run state must be saved by now and not wait for some later save.
    EXPECT_FALSE(prefs.hasUnsavedChanges());
}

// The three lists hold different values, so a list loaded into the wrong place would show: the
// first book has version 2 but a download mark of 1, and three books are in use.
TEST(StartUp, LaterStartLoadsTheStoredCatalogue) {
    FakeService service;
    AppRig app(service.address(), testing_support::offline);
    auto& prefs = app.engine().prefs();
    // Without this key the store would count as a first run's and the values below would be wiped
    // before they are read.
    prefs.setString("IsPermissionSave", "F");
    prefs.setString("IsInit", "True");
    prefs.setString("bookUse", "[1,1,1,0,0,0,0,0,0,0]");
    prefs.setString("bookVersion", "[2,0,0,0,0,0,0,0,0,0]");
    prefs.setString("bookDownLoad", "[1,0,0,0,0,0,0,0,0,0]");
    app.start();
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    EXPECT_EQ(app.manager().bookUseList, (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(app.manager().bookVersionList[0], 2);
    EXPECT_EQ(app.manager().bookDownLoadList[0], 1);
}

// A readable catalogue is enough to keep the store, even when "IsInit" is " False" or absent. In
// each case the manager ends with isInit true and the stored lists untouched.
TEST(StartUp, AStoreThatHasBeenSetUpKeepsItsCatalogueWhateverItsIsInitSays) {
    // nullptr: no "IsInit" at all.
    const char* texts[] = {"True", "true ", "yes", "1", " False", nullptr};
    for (const char* isInit : texts) {
        std::string what = isInit ? std::string("IsInit '") + isInit + "'" : "no IsInit";
        FakeService service;
        AppRig app(service.address(), testing_support::offline);
        auto& prefs = app.engine().prefs();
        prefs.setString("IsPermissionSave", "F");
        if (isInit) prefs.setString("IsInit", isInit);
        prefs.setString("bookUse", "[1,1,1,0,0,0,0,0,0,0]");
        prefs.setString("bookVersion", "[3,0,0,0,0,0,0,0,0,0]");
        prefs.setString("bookDownLoad", "[1,0,0,0,0,0,0,0,0,0]");
        app.start();
        ASSERT_TRUE(app.runUntilScene("qel_Main")) << what;
        EXPECT_EQ(prefs.getString("bookVersion"), "[3,0,0,0,0,0,0,0,0,0]") << what;
        EXPECT_EQ(prefs.getString("bookDownLoad"), "[1,0,0,0,0,0,0,0,0,0]") << what;
        EXPECT_EQ(app.manager().bookVersionList[0], 3) << what;
        EXPECT_EQ(app.manager().bookDownLoadList[0], 1) << what;
        EXPECT_EQ(app.manager().bookUseList[2], 1) << what;
        EXPECT_TRUE(app.manager().isInit) << what;
    }
}

// The counterpart of the case above: a blank "IsInit" leaves the catalogue to decide, and here it
// cannot be read, so the zeros and "True" are written to the store.
TEST(StartUp, AStoreWithNeitherIsInitNorAReadableCatalogueGetsTheFirstRunState) {
    for (const char* damaged : {"", "[3,0", "{}"}) {
        FakeService service;
        AppRig app(service.address(), testing_support::offline);
        auto& prefs = app.engine().prefs();
        prefs.setString("IsPermissionSave", "F");
        prefs.setString("IsInit", "  ");
        // The other two lists are not stored at all, so there is no readable list to keep the
        // store for.
        prefs.setString("bookVersion", damaged);
        app.start();
        ASSERT_TRUE(app.runUntilScene("qel_Main")) << damaged;
        EXPECT_EQ(prefs.getString("IsInit"), "True") << damaged;
        EXPECT_EQ(prefs.getString("bookVersion"), "[0,0,0,0,0,0,0,0,0,0]") << damaged;
    }
}

TEST(StartUp, StoredBooleansAreReadWithTheWhiteSpaceAroundThemTrimmed) {
    FakeService service;
    AppRig app(service.address(), testing_support::offline);
    app.start();
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    DataManager& manager = app.manager();
    struct Case {
        const char* stored;
        bool before;
        bool loaded;
    };
    // Each row gives the stored text, the mirror before loading and the value expected after.
    // "\tTRUE\r\n" trims to "TRUE" and loads as true. Blanks alone trim to nothing and keep the
    // mirror, which is why they appear once with true and once with false. Only the ends are
    // trimmed, so "tr ue" is no boolean and changes nothing.
    const Case cases[] = {{"true ", false, true}, {" False", true, false}, {"\tTRUE\r\n", false, true},
                          {"   ", true, true},    {"   ", false, false},   {"tr ue", false, false}};
    for (const auto& c : cases) {
        app.engine().prefs().setString("IsMute", c.stored);
        manager.isMute = c.before;
        EXPECT_EQ(manager.LoadIsMute_PP(), c.loaded) << "'" << c.stored << "'";
        EXPECT_EQ(manager.isMute, c.loaded) << "'" << c.stored << "'";
    }
}

// "IsInit" is True here, so damage does not bring back the first-run state; the bad value is read
// as well as it can be and logged.
TEST(StartUp, DamagedStoreIsLoggedAndNeverStopsTheStart) {
    struct Case {
        const char* key;
        const char* stored;
        std::vector<int> expected;
        const char* logged;
    };
    // One wrong entry, as the "2" in quotes, rejects the whole list and gives ten zeros. A list of
    // integers with the wrong length is kept and fitted to ten: "[4,4]" is filled up with eight
    // zeros, and of twelve entries the last two, the nines, are dropped.
    const Case cases[] = {
        {"bookVersion", "[1,2", std::vector<int>(10, 0), "is not an array of integers"},
        {"bookVersion", "{\"a\":1}", std::vector<int>(10, 0), "is not an array of integers"},
        {"bookVersion", "[1,\"2\",3]", std::vector<int>(10, 0), "is not an array of integers"},
        {"bookVersion", "[4,4]", {4, 4, 0, 0, 0, 0, 0, 0, 0, 0}, "has 2 entries"},
        {"bookVersion", "[1,1,1,1,1,1,1,1,1,1,9,9]", std::vector<int>(10, 1), "has 12 entries"},
        {"IsMute", "maybe", std::vector<int>(10, 0), nullptr},
    };
    for (const auto& c : cases) {
        FakeService service;
        AppRig app(service.address(), testing_support::offline);
        auto& prefs = app.engine().prefs();
        prefs.setString("IsPermissionSave", "F");
        prefs.setString("IsInit", "True");
        // The lists are all made good first, so the one key overwritten below is the only damage
        // in the store.
        for (const char* key : {"bookUse", "bookVersion", "bookDownLoad"}) prefs.setString(key, "[0,0,0,0,0,0,0,0,0,0]");
        prefs.setString(c.key, c.stored);
        app.start();
        ASSERT_TRUE(app.runUntilScene("qel_Main")) << c.stored;
        EXPECT_EQ(app.manager().bookVersionList, c.expected) << c.stored;
        // The "IsMute" row has no log text to look for; it checks that the start gets through and
        // that the versions are untouched.
        if (c.logged) {
            EXPECT_TRUE(app.engine().log().contains(c.logged)) << c.stored;
        }
    }
}

// The steps build on each other: "TRUE" sets the mirror to true, so the true that "yes" gives back
// is the kept value and not something read from the store.
TEST(StartUp, StoredBooleanThatIsNeitherTrueNorFalseKeepsTheMirror) {
    FakeService service;
    AppRig app(service.address(), testing_support::offline);
    app.start();
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    DataManager& manager = app.manager();
    app.engine().prefs().setString("IsMute", "TRUE");
    EXPECT_TRUE(manager.LoadIsMute_PP()) << "letter case is ignored";
    app.engine().prefs().setString("IsMute", "yes");
    EXPECT_TRUE(manager.LoadIsMute_PP());
    EXPECT_TRUE(app.engine().log().contains("stored IsMute 'yes' is neither True nor False"));
    app.engine().prefs().setString("IsMute", "");
    // Turned to false so that keeping the mirror can be told from the true left by the steps
    // before.
    manager.isMute = false;
    EXPECT_FALSE(manager.LoadIsMute_PP()) << "empty keeps the mirror";
    EXPECT_FALSE(manager.LoadIsArPopup_PP()) << "absent keeps the mirror";
    // Saving sets both sides, the text "True" in the store and the mirror in memory.
    manager.SaveIsNoticePopup_PP(true);
    EXPECT_EQ(app.engine().prefs().getString("IsNoticePopup"), "True");
    EXPECT_TRUE(manager.isNoticePopup);
}

// The start screen's own questions, answered by the person at the desktop: after each
// answer the manager asks again on the next frame, and what that second request does is
// what a phone would do with it.
TEST(StartUp, TheSecondRequestAfterEachAnswerToTheStorageQuestionIsAsOnAPhone) {
    // The presses are the captions in the order they are pressed, each on a dialog that is waited
    // for. The refusal for good therefore takes two: a plain refusal of the first question, then
    // the refusal with no more asking on the second.
    struct Case {
        const char* answer;
        std::vector<std::string> presses;
        const char* nextQuestion;  // the question before the user afterwards, or null
        std::size_t storageQuestions;
        bool noticeShown;
    };
    // After "허용" storage was asked about once and the camera's question is up. After "거부" the same
    // storage question is back, which makes 2. After the refusal for good there are also 2, but no
    // dialog is left and the notice shows instead.
    const Case cases[] = {
        {"granted", {"허용"}, "NURA과학에서 사진을 촬영하고 동영상을 녹화하도록 허용하시겠습니까?", 1, false},
        {"denied", {"거부"}, "NURA과학에서 기기의 사진, 미디어, 파일에 액세스하도록 허용하시겠습니까?", 2, false},
        {"denied for good", {"거부", "다시 묻지 않음"}, nullptr, 2, true},
    };
    for (const auto& c : cases) {
        FakeService service;
        AppRig app(service.address(), [](engine::EngineSetup& setup) {
            testing_support::offline(setup);
            setup.permissions = std::make_unique<engine::AskingPermissions>("NURA과학");
        });
        // Start is loaded directly and not through the app's start, so the permission screen asks
        // nothing and the count below holds the manager's questions only.
        app.engine().scenes().loadScene("Start");
        auto& dialogs = app.engine().dialogs();
        for (const auto& press : c.presses) {
            ASSERT_TRUE(app.runUntil([&] { return dialogs.anyShowing(); }, 10, "the storage question")) << c.answer;
            ASSERT_TRUE(dialogs.press(press)) << c.answer << ": " << press;
        }
        // Time enough for one more question to come up if the manager were to ask again, so the
        // count is of a settled state.
        app.frames(30);
        EXPECT_EQ(app.engine().scenes().activeSceneName(), "Start") << c.answer;
        if (c.nextQuestion) {
            ASSERT_TRUE(dialogs.anyShowing()) << c.answer;
            EXPECT_EQ(dialogs.top()->message(), c.nextQuestion) << c.answer;
        } else {
            EXPECT_FALSE(dialogs.anyShowing()) << c.answer << ": refused for good, it is not asked again";
        }
        // Counted by name and not by event, since one request can carry several names.
        std::size_t storageQuestions = 0;
        for (const auto& e : app.traced("permission_request"))
            for (const auto& name : e["names"]) storageQuestions += name == kWrite;
        EXPECT_EQ(storageQuestions, c.storageQuestions) << c.answer << ": traced as it is shown";
        auto* watcher = app.engine().findComponent<PermissionNotice>();
        ASSERT_NE(watcher, nullptr);
        EXPECT_EQ(watcher->notice->activeSelf(), c.noticeShown) << c.answer;
    }
}

// The notice must follow the state both ways: hidden while a denial can still be asked about
// again, shown after a refusal for good, and gone once the permissions are there.
TEST(StartUp, TheStartScreenSaysWhyItWaitsWhileAPermissionIsRefusedForGood) {
    FakeService service;
    AppRig app(service.address(), [](engine::EngineSetup& setup) {
        setup.permissions = std::make_unique<engine::ScriptedPermissions>(engine::PermissionAnswer::Denied);
    });
    auto& permissions = app.rig().permissions();
    app.start();
    ASSERT_TRUE(app.runUntilScene("Permission", 5));
    app.frames(1);
    app.engine().findComponent<RequestPermission>()->On_Check_Button();
    ASSERT_TRUE(app.runUntilScene("Start", 200));
    app.frames(5);
    auto* watcher = app.engine().findComponent<PermissionNotice>();
    ASSERT_NE(watcher, nullptr);
    engine::GameObject* notice = watcher->notice.get();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->activeSelf()) << "refused only for now: the question comes again";
    ASSERT_NE(app.engine().find("StartCanvas/TitleArt"), nullptr);

    // Nothing is called on the notice itself; the manager's next question gets this answer, and
    // the notice must appear within 20 frames.
    permissions.setAnswer(kWrite, engine::PermissionAnswer::DeniedForGood);
    ASSERT_TRUE(app.runUntil([&] { return notice->activeSelf(); }, 20, "the notice"));
    EXPECT_EQ(notice->getComponent<engine::Text>()->text, "앱을 사용하려면 저장 공간과 카메라 권한이 필요합니다.");

    // New answers alone would not free storage, as a permission refused for good is not asked
    // about again; that is why it is also granted directly below. The camera is still asked for
    // and gets its new answer.
    permissions.setAnswer(kWrite, engine::PermissionAnswer::Granted);
    permissions.setAnswer(kCamera, engine::PermissionAnswer::Granted);
    permissions.grant(kWrite);  // granted on the settings page
    ASSERT_TRUE(app.runUntil([&] { return !notice->activeSelf() || app.engine().scenes().activeSceneName() == "qel_Main"; }, 200,
                             "the notice to go"));
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
}

// Makes 41 runs, each pressing the check button one frame later than the run before, so that the
// answers fall at different points of the title's stay.
TEST(StartUp, TheShelfOpensAfterTheTitlesStayWhateverFrameTheStartEndsIn) {
    // The start ends when both questions are answered, at any frame of the title's stay: the
    // stay's end, counted on the engine's clock, must open the shelf whatever its rounding.
    for (int frames = 0; frames <= 40; ++frames) {
        FakeService service;
        AppRig app(service.address(), [](engine::EngineSetup& setup) {
            testing_support::offline(setup);
            setup.permissions = std::make_unique<engine::AskingPermissions>("NURA과학");
        });
        app.start();
        ASSERT_TRUE(app.runUntilScene("Permission", 5));
        // The wait is the only difference between the runs; it moves the questions, and with them
        // the end of the start, along the engine's clock.
        app.frames(frames);
        app.engine().findComponent<RequestPermission>()->On_Check_Button();
        auto& dialogs = app.engine().dialogs();
        // Two questions, storage and then the camera, each granted at once.
        for (int question = 0; question < 2; ++question) {
            ASSERT_TRUE(app.runUntil([&] { return dialogs.anyShowing(); }, 10, "a question")) << frames;
            ASSERT_TRUE(dialogs.press("허용")) << frames;
        }
        // The limit of 200 frames turns a missed end of the stay into a failure that names the
        // offset, where the app would otherwise sit on the title.
        EXPECT_TRUE(app.runUntilScene("qel_Main", 200)) << "the start ended " << frames << " frames after the permission screen";
    }
}
