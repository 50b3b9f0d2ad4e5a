/*
 * Drives the permission scene with scripted answers and checks which permissions are asked for, in
 * what order, which dialogs come up and when the start scene opens. Most cases build a
 * PermissionScreen, which starts the app offline on that scene, and then run frames and read the
 * list of questions asked and the traced events. The scripted answers can change in the middle of
 * a run, so one case can go from refusal to grant. The first case starts the app by itself on a
 * seeded store, and the last one calls the callback class with no app at all.
 */
#include <gtest/gtest.h>

#include "app/core/AndroidPermissionCheckCallback.h"
#include "app/core/RequestPermission.h"
#include "engine/headless/ScriptedPermissions.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Permissions.h"
#include "engine/storage/PrefsStore.h"
#include "tests/support/AppRig.h"

using engine::PermissionAnswer;
using testing_support::AppRig;
using testing_support::FakeService;

namespace {
// The two permissions in the order the screen deals with them: the camera's turn comes only once
// storage is granted, skipped or its dialog closed.
const std::string kWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
const std::string kCamera = "android.permission.CAMERA";

// A device on which the app's page of the system settings cannot be opened.
class NoSettingsPage : public engine::ScriptedPermissions {
public:
    using ScriptedPermissions::ScriptedPermissions;
    // False reports that the page did not open; the scripted answers are still those of the base
    // class.
    bool openAppSettings(const std::string&) override { return false; }
};

enum class SettingsPage { Opens, Missing };

// The permission scene on its own, with the user's answers and the screen shape chosen.
struct PermissionScreen {
    // Stands before the app because the app's constructor takes its address; members are destroyed
    // in reverse, so the service also outlives the app.
    FakeService service;
    AppRig app;
    // Belongs to the engine. It is null until the constructor has started the app, and the tests
    // use it only before the start scene opens.
    RequestPermission* screen = nullptr;

    explicit PermissionScreen(PermissionAskType askType, PermissionAnswer answer = PermissionAnswer::Denied, int width = 720,
                              int height = 1280, engine::PlatformKind platform = engine::PlatformKind::Android,
                              SettingsPage settings = SettingsPage::Opens)
        : app(service.address(), [&](engine::EngineSetup& setup) {
              if (settings == SettingsPage::Opens) setup.permissions = std::make_unique<engine::ScriptedPermissions>(answer);
              else setup.permissions = std::make_unique<NoSettingsPage>(answer);
              setup.screen = std::make_unique<engine::SimulatedScreen>(width, height);
              setup.platform = platform;
              testing_support::offline(setup);
          }) {
        // The ask type is captured by value because this builder runs when the scene loads, which
        // can be after the constructor has returned, as when a test loads scene 0 again. Setting
        // it here puts it in place before the screen is first used.
        app.engine().scenes().registerScene("Permission", 0, [askType](engine::Scene& scene) {
            buildPermissionScene(scene);
            scene.rootObjects()[0]->getComponentInChildren<RequestPermission>(true)->mPermissionAskType = askType;
        });
        // The registration above has to come first, since the start opens the Permission scene.
        // The frames let the scene come up, so that the component can be found.
        app.start();
        app.frames(2);
        screen = app.engine().findComponent<RequestPermission>();
    }
    engine::ScriptedPermissions& permissions() { return app.rig().permissions(); }
    std::string scene() { return app.engine().scenes().activeSceneName(); }
    // Counts the traced loads and not the active scene, because a second load of "Start" would
    // leave the active name the same.
    int startLoads() {
        auto scenes = app.traced("scene");
        return static_cast<int>(std::count_if(scenes.begin(), scenes.end(), [](const auto& e) { return e["name"] == "Start"; }));
    }
};
}  // namespace

// The seeded store has no "IsPermissionSave", and that alone marks a first start: the nines are
// wiped to zeros although "IsInit" says True. The key reads "F" afterwards.
TEST(RequestPermission, FirstStartEmptiesTheStoreBeforeAnythingElse) {
    FakeService service;
    AppRig app(service.address(), testing_support::offline);
    app.engine().prefs().setString("IsInit", "True");
    app.engine().prefs().setString("bookVersion", "[9,9,9,9,9,9,9,9,9,9]");
    app.start();
    ASSERT_TRUE(app.runUntilScene("qel_Main"));
    EXPECT_EQ(app.engine().prefs().getString("bookVersion"), "[0,0,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(app.engine().prefs().getString("IsPermissionSave"), "F");
}

// An answer of Granted is only what a question would get; grantAll makes the permissions held. The
// empty list of questions shows that the scene went on because of what was held, not because of an
// answer.
TEST(RequestPermission, EverythingGrantedOpensTheStartSceneWithoutThePopup) {
    PermissionScreen p(PermissionAskType::Unlimite, PermissionAnswer::Granted);
    p.permissions().grantAll();
    // The scene is loaded again so that it begins with the permissions already held.
    p.app.engine().scenes().loadScene(0);
    ASSERT_TRUE(p.app.runUntilScene("Start", 10));
    EXPECT_TRUE(p.permissions().asked().empty());
}

TEST(RequestPermission, PopupFitsTheScreenShapeWithOneBoldRowPerPermission) {
    struct Case {
        int width, height;
        const char* shown;
        const char* hidden;
    };
    const Case cases[] = {{720, 1280, "PortraitPopup", "LandscapePopup"}, {1280, 720, "LandscapePopup", "PortraitPopup"}};
    for (const auto& c : cases) {
        PermissionScreen p(PermissionAskType::Unlimite, PermissionAnswer::Denied, c.width, c.height);
        // Both popups hang beside the screen's own object, so they are looked up from its parent;
        // the one that does not fit the shape exists too, but inactive.
        auto* root = p.screen->gameObject().parent();
        auto* shown = root->findChild(c.shown);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->activeSelf()) << c.shown;
        EXPECT_FALSE(root->findChild(c.hidden)->activeSelf()) << c.hidden;
        EXPECT_TRUE(shown->findChild("HowTo0")->activeSelf());
        EXPECT_FALSE(shown->findChild("HowTo1")->activeSelf());
        // Rows count from zero, so this is the second permission, the camera.
        auto* row = shown->findChild("Item1")->getComponent<PermissionItem>();
        EXPECT_TRUE(row->gameObject().activeSelf());
        EXPECT_EQ(row->m_Content->text, "<b>카메라</b> : 책의 그림을 비추어 알아봅니다.");
        EXPECT_EQ(row->m_IconImage->sprite, "icon_camera");
        EXPECT_EQ(p.scene(), "Permission");
        EXPECT_TRUE(p.permissions().asked().empty()) << "nothing is asked before the check button";
    }
}

TEST(RequestPermission, OneMoreAskSkipsAPermissionDeniedTwiceAndOpensTheStartSceneOnce) {
    PermissionScreen p(PermissionAskType::OneMoreAsk);
    p.permissions().setAnswer(kWrite, PermissionAnswer::Granted);
    p.screen->On_Check_Button();
    ASSERT_TRUE(p.app.runUntilScene("Start", 30));
    // Storage granted at once; the camera asked, asked once more (plugin and engine), then skipped.
    EXPECT_EQ(p.permissions().asked(), (std::vector<std::string>{kWrite, kCamera, kCamera, kCamera}));
    // Leaves time for a second load, which the count below would show.
    p.app.frames(3);
    EXPECT_EQ(p.startLoads(), 1);
}

// With every answer a denial the screen asks at nearly every frame, at least 8 times in 10, and
// stays on storage. It needs no second press of the button to go on once the answers change.
TEST(RequestPermission, UnlimitedAskingGoesOnWhileThePermissionIsDenied) {
    PermissionScreen p(PermissionAskType::Unlimite);
    p.screen->On_Check_Button();
    p.app.frames(10);
    EXPECT_EQ(p.scene(), "Permission");
    EXPECT_GE(p.permissions().asked().size(), 8u);
    for (const auto& asked : p.permissions().asked()) EXPECT_EQ(asked, kWrite) << "it never gets past the first";

    // No permission has an answer of its own here, so the default covers both storage and the
    // camera.
    p.permissions().setDefaultAnswer(PermissionAnswer::Granted);
    ASSERT_TRUE(p.app.runUntilScene("Start", 30));
}

TEST(RequestPermission, DeniedForGoodOffersTheSettingsPageOrTheNextPermission) {
    PermissionScreen p(PermissionAskType::Unlimite, PermissionAnswer::DeniedForGood);
    p.screen->On_Check_Button();
    ASSERT_TRUE(p.app.runUntil([&] { return p.app.engine().dialogs().anyShowing(); }, 10));
    auto* dialog = p.app.engine().dialogs().top();
    EXPECT_EQ(dialog->title(), "앱 권한 허용을 거절하셨습니다.");
    EXPECT_EQ(dialog->message(), "'거부 및 다시묻지 않음'을 체크후셨을 경우\n[앱정보] - [권한]에서 권한을 허용할 수 있습니다.");
    EXPECT_EQ(dialog->captions(), (std::vector<std::string>{"허용하기", "닫기"}));

    // "닫기" moves on to the camera, which is refused for good too.
    p.app.engine().dialogs().press("닫기");
    // The count is the place of the permission being dealt with, 1 for the camera, and the press
    // has moved it on before a frame has run.
    EXPECT_EQ(p.screen->wantedPermissions_Count, 1);
    ASSERT_TRUE(p.app.runUntil([&] { return p.app.engine().dialogs().anyShowing(); }, 10));

    // In the settings page the user grants both; leaving the app for it runs the check.
    p.permissions().setSettingsGrant(true);
    // The grant is set up before this press because the press acts at once: the flag and the
    // opened page are checked below with no frame between.
    p.app.engine().dialogs().press("허용하기");
    EXPECT_TRUE(p.screen->on_PermissionSetting);
    EXPECT_EQ(p.permissions().settingsOpenedFor(), (std::vector<std::string>{"kr.nura.science"}));
    ASSERT_TRUE(p.app.runUntilScene("Start", 10));
    EXPECT_EQ(p.app.traced("settings_opened").size(), 1u);
}

TEST(RequestPermission, TheRefusedForGoodDialogIsAPhonesElsewhereALogLine) {
    struct Case {
        engine::PlatformKind platform;
        bool dialog;
    };
    const Case cases[] = {{engine::PlatformKind::Android, true},
                          {engine::PlatformKind::IPhone, true},
                          {engine::PlatformKind::Editor, false},
                          {engine::PlatformKind::Other, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::platformKindName(c.platform));
        PermissionScreen p(PermissionAskType::Unlimite, PermissionAnswer::DeniedForGood, 720, 1280, c.platform);
        p.screen->On_Check_Button();
        p.app.frames(3);
        EXPECT_EQ(p.app.engine().dialogs().anyShowing(), c.dialog);
        EXPECT_EQ(p.app.traced("dialog").empty(), !c.dialog);
        // The dialog and the log line exclude each other: on Editor the log names the storage
        // permission as refused for good and no dialog is traced.
        EXPECT_EQ(p.app.engine().log().contains("permissions: " + kWrite + " was refused for good"), !c.dialog);
        EXPECT_EQ(p.scene(), "Permission");
    }
}

TEST(RequestPermission, TheSettingsPageIsAskedForWithItsWholeIntentAndAFailureLeavesNothingPending) {
    struct Case {
        SettingsPage page;
        bool started;
    };
    for (const Case c : {Case{SettingsPage::Opens, true}, Case{SettingsPage::Missing, false}}) {
        SCOPED_TRACE(c.started ? "the page opens" : "no settings page");
        PermissionScreen p(PermissionAskType::Unlimite, PermissionAnswer::DeniedForGood, 720, 1280, engine::PlatformKind::Android, c.page);
        p.screen->On_Check_Button();
        ASSERT_TRUE(p.app.runUntil([&] { return p.app.engine().dialogs().anyShowing(); }, 10));
        // Taken before the press, so that the comparison further down covers both the opening of
        // the page and the check on leaving the app.
        std::size_t askedBefore = p.permissions().asked().size();
        p.app.engine().dialogs().press("허용하기");
        auto activities = p.app.traced("activity");
        ASSERT_EQ(activities.size(), 1u);
        EXPECT_EQ(activities[0]["action"], "android.settings.APPLICATION_DETAILS_SETTINGS");
        EXPECT_EQ(activities[0]["data"], "package:kr.nura.science");
        EXPECT_EQ(activities[0]["categories"], nlohmann::json::array({"android.intent.category.DEFAULT"}));
        EXPECT_EQ(activities[0]["flags"], 268435456);
        EXPECT_EQ(activities[0]["started"], c.started);
        // The flag marks that the app was left for its settings page. If it stayed up after a
        // failed opening, the next loss of focus would run a check for no reason.
        EXPECT_EQ(p.screen->on_PermissionSetting, c.started);
        EXPECT_EQ(p.app.engine().log().contains("the app's settings page cannot be opened"), !c.started);
        // Leaving the app runs the check only when the settings page took it away; the
        // permission still refused for good, the check ends at that refusal's dialog again.
        std::size_t dialogsBefore = p.app.traced("dialog").size();
        // Losing focus stands for leaving the app, and the frames give a check time to reach its
        // dialog.
        p.app.engine().setFocus(false);
        p.app.frames(3);
        EXPECT_EQ(p.app.traced("dialog").size() > dialogsBefore, c.started);
        EXPECT_EQ(p.permissions().asked().size(), askedBefore) << "a refusal for good is not asked again";
        // In the first run the loss of focus has used the flag up; in the second it was not set.
        EXPECT_FALSE(p.screen->on_PermissionSetting);
    }
}

// The flag is raised by hand and the button is not pressed, so the one question at the end can
// only come from the loss of focus. It is asked within the call, before a frame runs.
TEST(RequestPermission, RegainingFocusRunsNothing) {
    PermissionScreen p(PermissionAskType::Unlimite);
    p.screen->on_PermissionSetting = true;
    p.app.engine().setFocus(true);
    EXPECT_TRUE(p.permissions().asked().empty());
    p.app.engine().setFocus(false);
    EXPECT_FALSE(p.screen->on_PermissionSetting);
    EXPECT_EQ(p.permissions().asked().size(), 1u);
}

// A refusal for good goes to its own callback when there is one and otherwise to the one for a
// plain denial. The grant of "c" meets a null callback and leaves no entry, so two entries remain
// from three calls.
TEST(AndroidPermissionCheckCallback, DeniedForGoodFallsBackToDenied) {
    std::vector<std::string> got;
    AndroidPermissionCheckCallback withAll([&](const std::string& p) { got.push_back("granted " + p); },
                                           [&](const std::string& p) { got.push_back("denied " + p); },
                                           [&](const std::string& p) { got.push_back("forever " + p); });
    AndroidPermissionCheckCallback withoutForever(nullptr, [&](const std::string& p) { got.push_back("denied " + p); });
    withAll.onPermissionDeniedAndDontAskAgain("a");
    withoutForever.onPermissionDeniedAndDontAskAgain("b");
    withoutForever.onPermissionGranted("c");
    EXPECT_EQ(got, (std::vector<std::string>{"forever a", "denied b"}));
}
