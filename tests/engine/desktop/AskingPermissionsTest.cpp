#include <gtest/gtest.h>

#include "engine/desktop/AskingPermissions.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Permissions.h"
#include "tests/support/EngineRig.h"
#include "tests/support/RecordingAnswers.h"

using testing_support::EngineRig;

namespace {
using Answers = testing_support::RecordingAnswers;
}  // namespace

TEST(AskingPermissions, EachQuestionIsADialogAnsweredByThePerson) {
    EngineRig rig("", [](engine::EngineSetup& setup) { setup.permissions = std::make_unique<engine::AskingPermissions>(); });
    auto answers = std::make_shared<Answers>();
    rig.engine().permissions().request({"android.permission.WRITE_EXTERNAL_STORAGE", "android.permission.CAMERA"},
                                       answers);
    auto& dialogs = rig.engine().dialogs();
    ASSERT_EQ(dialogs.showingCount(), 1u) << "one question at a time";
    EXPECT_EQ(dialogs.top()->title(), "권한 요청");
    EXPECT_EQ(dialogs.top()->captions(), (std::vector<std::string>{"허용", "거부", "다시 묻지 않음"}));
    EXPECT_NE(dialogs.top()->message().find("WRITE_EXTERNAL_STORAGE"), std::string::npos);

    dialogs.press("허용");
    ASSERT_EQ(dialogs.showingCount(), 1u);
    EXPECT_NE(dialogs.top()->message().find("CAMERA"), std::string::npos);
    dialogs.press("다시 묻지 않음");
    EXPECT_TRUE(answers->got.empty()) << "answers come on the next frame";
    rig.frames(1);
    EXPECT_EQ(answers->got, (std::vector<std::string>{"granted android.permission.WRITE_EXTERNAL_STORAGE",
                                                      "forever android.permission.CAMERA"}));
    EXPECT_TRUE(rig.engine().permissions().isGranted("android.permission.WRITE_EXTERNAL_STORAGE"));
    EXPECT_FALSE(rig.engine().permissions().isGranted("android.permission.CAMERA"));
}

TEST(AskingPermissions, RepeatedQuestionsWithoutAnswerWaitForTheOpenOne) {
    EngineRig rig("", [](engine::EngineSetup& setup) { setup.permissions = std::make_unique<engine::AskingPermissions>(); });
    for (int i = 0; i < 5; ++i) rig.engine().permissions().requestWithoutAnswer("android.permission.CAMERA");
    EXPECT_EQ(rig.engine().dialogs().showingCount(), 1u);
    rig.engine().dialogs().dismiss();  // closing the question refuses it
    rig.frames(1);
    EXPECT_FALSE(rig.engine().dialogs().anyShowing());
    EXPECT_FALSE(rig.engine().permissions().isGranted("android.permission.CAMERA"));
}
