/*
 * Drives dialogs, permission requests and link opening through an engine rig whose permission and
 * link back ends can be scripted or inspected by the test. Dialog calls act at once, while key
 * presses and permission answers wait for the next frame that the rig runs. Callbacks write to a
 * list, a counter or a flag, so the checks cover which actions ran as well as the state left
 * behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineRig.h"
#include "tests/support/RecordingAnswers.h"

#include "engine/platform/DialogService.h"
#include "engine/platform/Input.h"
#include "engine/platform/Permissions.h"
#include "engine/platform/UrlOpener.h"

using engine::PermissionAnswer;
using testing_support::EngineRig;

namespace {

using Answers = testing_support::RecordingAnswers;

const std::string kCamera = "android.permission.CAMERA";
const std::string kWrite = "android.permission.WRITE_EXTERNAL_STORAGE";

}  // namespace

TEST(Dialogs, ButtonsKeepTheirOrderAndAPressClosesThenActs) {
    EngineRig rig;
    std::vector<std::string> happened;
    auto dialog = rig.engine().dialogs().create("NURA과학", "새로운 업데이트가 있습니다.\n 마켓으로 이동 합니다.");
    dialog->addButton("종료", [&] { happened.push_back("quit"); });
    // Asking the service from inside the action shows that the dialog is already gone when the
    // action runs.
    dialog->addButton("확인", [&] { happened.push_back(rig.engine().dialogs().anyShowing() ? "still open" : "closed"); });
    dialog->setDismissAction([&] { happened.push_back("dismissed"); });
    dialog->show();
    // Showing a dialog twice must not stack it twice.
    dialog->show();
    EXPECT_EQ(rig.engine().dialogs().showingCount(), 1u);
    EXPECT_EQ(rig.engine().dialogs().top()->captions(), (std::vector<std::string>{"종료", "확인"}));

    // No button bears this caption, so nothing closes and no action runs.
    EXPECT_FALSE(rig.engine().dialogs().press("아니오"));
    EXPECT_TRUE(rig.engine().dialogs().press("확인"));
    EXPECT_EQ(happened, (std::vector<std::string>{"closed"}));
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_FALSE(rig.engine().dialogs().press("확인"));
}

TEST(Dialogs, BackKeyDismissesTheTopDialogAndDoesNotReachTheApp) {
    EngineRig rig;
    int dismissed = 0;
    auto below = rig.engine().dialogs().create("below", "");
    // Adding 10 here and 1 in the top dialog lets the sum tell which action ran: 1 means top
    // alone, 11 means both once.
    below->setDismissAction([&] { dismissed += 10; });
    below->show();
    auto top = rig.engine().dialogs().create("top", "");
    top->setDismissAction([&] { dismissed += 1; });
    top->show();

    rig.engine().input().queueKeyPress(engine::Key::Escape);
    rig.frames(1);
    EXPECT_EQ(dismissed, 1);
    // The dialog used up the key, so the app must not see the same press.
    EXPECT_FALSE(rig.engine().input().getKeyDown(engine::Key::Escape));
    EXPECT_EQ(rig.engine().dialogs().top(), below.get());

    rig.engine().dialogs().dismiss();
    EXPECT_EQ(dismissed, 11);
    rig.engine().input().queueKeyPress(engine::Key::Escape);
    rig.frames(1);
    EXPECT_TRUE(rig.engine().input().getKeyDown(engine::Key::Escape)) << "no dialog: the app gets the key";
}

// Unlike dismiss(), which runs the dismiss action, close() takes the dialog away silently.
TEST(Dialogs, ClosingInCodeRunsNoAction) {
    EngineRig rig;
    bool ran = false;
    auto dialog = rig.engine().dialogs().create("t", "m");
    dialog->setDismissAction([&] { ran = true; });
    dialog->show();
    dialog->close();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(rig.engine().dialogs().anyShowing());
}

TEST(Permissions, AnswersArriveOnALaterFrameThroughTheReceiver) {
    EngineRig rig;
    auto& permissions = rig.permissions();
    permissions.setAnswer(kWrite, PermissionAnswer::Granted);
    permissions.setAnswer(kCamera, PermissionAnswer::Denied);
    auto answers = std::make_shared<Answers>();
    // The answers are already set, yet nothing arrives and nothing is granted until a frame has
    // run. Callers cannot rely on the result right after the request.
    rig.engine().permissions().request({kWrite, kCamera}, answers);
    EXPECT_TRUE(answers->got.empty());
    EXPECT_FALSE(rig.engine().permissions().isGranted(kWrite));

    rig.frames(1);
    EXPECT_EQ(answers->got, (std::vector<std::string>{"granted " + kWrite, "denied " + kCamera}));
    EXPECT_TRUE(rig.engine().permissions().isGranted(kWrite));
    EXPECT_FALSE(rig.engine().permissions().isGranted(kCamera));
    EXPECT_EQ(permissions.asked(), (std::vector<std::string>{kWrite, kCamera}));
}

TEST(Permissions, DeniedForGoodAndTheSettingsPage) {
    EngineRig rig;
    auto& permissions = rig.permissions();
    permissions.setDefaultAnswer(PermissionAnswer::DeniedForGood);
    auto answers = std::make_shared<Answers>();
    rig.engine().permissions().request({kCamera}, answers);
    rig.frames(1);
    EXPECT_EQ(answers->got, (std::vector<std::string>{"forever " + kCamera}));

    // A true result tells that the page opened, not that a permission changed.
    EXPECT_TRUE(rig.engine().permissions().openAppSettings("kr.nura.science"));
    EXPECT_FALSE(rig.engine().permissions().isGranted(kCamera)) << "the user granted nothing there";
    // Stands for a user who switches the permission on, so the page is opened once more for that
    // to happen.
    permissions.setSettingsGrant(true);
    rig.engine().permissions().openAppSettings("kr.nura.science");
    EXPECT_TRUE(rig.engine().permissions().isGranted(kCamera));
    EXPECT_EQ(permissions.settingsOpenedFor().size(), 2u);
}

// No answer is set here, so the test also relies on the rig granting by default.
TEST(Permissions, RequestWithoutAnswerStillGrantsWhenTheUserAgrees) {
    EngineRig rig;
    rig.engine().permissions().requestWithoutAnswer(kCamera);
    EXPECT_FALSE(rig.engine().permissions().isGranted(kCamera));
    rig.frames(1);
    EXPECT_TRUE(rig.engine().permissions().isGranted(kCamera));
}

TEST(UrlOpening, LinksAreLoggedAndHandedToTheBackEnd) {
    EngineRig rig;
    engine::openUrl(rig.engine(), "https://example.invalid/store");
    EXPECT_EQ(rig.urls().opened(), (std::vector<std::string>{"https://example.invalid/store"}));
    EXPECT_TRUE(rig.engine().log().contains("open url https://example.invalid/store"));
}
