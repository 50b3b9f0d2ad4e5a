/*
 * Tests a permission backend that asks its questions through dialogs. A request opens a dialog,
 * pressing a caption settles that permission, and the answers reach the listener on the next
 * frame, so the tests run a frame before they read them. Some tests also count the request lines
 * in the trace file, which should match the number of questions shown and not the number of calls
 * made. The refusals build on one another: a plain one allows a new question with a third button,
 * and that button ends the asking until the permission is granted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/desktop/AskingPermissions.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Permissions.h"
#include "tests/support/EngineRig.h"
#include "tests/support/RecordingAnswers.h"

using testing_support::EngineRig;

namespace {
using Answers = testing_support::RecordingAnswers;
}  // namespace

TEST(AskingPermissions, EachQuestionIsADialogWordedAsAPhoneWordsIt) {
    // The setup callback puts this backend into the engine's setup in place of whatever it held.
    EngineRig rig("", [](engine::EngineSetup& setup) { setup.permissions = std::make_unique<engine::AskingPermissions>("NURA과학"); });
    auto answers = std::make_shared<Answers>();
    rig.engine().permissions().request({"android.permission.WRITE_EXTERNAL_STORAGE", "android.permission.CAMERA"}, answers);
    auto& dialogs = rig.engine().dialogs();
    ASSERT_EQ(dialogs.showingCount(), 1u) << "one question at a time";
    EXPECT_EQ(dialogs.top()->title(), "NURA과학");
    EXPECT_EQ(dialogs.top()->message(), "NURA과학에서 기기의 사진, 미디어, 파일에 액세스하도록 허용하시겠습니까?");
    EXPECT_EQ(dialogs.top()->captions(), (std::vector<std::string>{"허용", "거부"})) << "no way out before the first answer";

    dialogs.press("허용");
    // No frame runs between the press and this check, so the second question must open from within
    // the first one's press.
    ASSERT_EQ(dialogs.showingCount(), 1u);
    EXPECT_EQ(dialogs.top()->message(), "NURA과학에서 사진을 촬영하고 동영상을 녹화하도록 허용하시겠습니까?");
    dialogs.press("거부");
    EXPECT_TRUE(answers->got.empty()) << "answers come on the next frame";
    rig.frames(1);
    EXPECT_EQ(answers->got,
              (std::vector<std::string>{"granted android.permission.WRITE_EXTERNAL_STORAGE", "denied android.permission.CAMERA"}));

    rig.engine().permissions().request({"android.permission.CAMERA"}, answers);
    // The camera was refused once above, so the question now also offers the third button, which
    // refuses for good.
    EXPECT_EQ(dialogs.top()->captions(), (std::vector<std::string>{"허용", "거부", "다시 묻지 않음"}));
    dialogs.press("다시 묻지 않음");
    rig.frames(1);
    EXPECT_EQ(answers->got.back(), "forever android.permission.CAMERA");
    EXPECT_TRUE(rig.engine().permissions().isGranted("android.permission.WRITE_EXTERNAL_STORAGE"));
    EXPECT_FALSE(rig.engine().permissions().isGranted("android.permission.CAMERA"));

    // Asks for the wording directly, without an engine, to check that a raw permission id doesn't
    // end up in the text shown to the user.
    engine::AskingPermissions words("NURA과학");
    for (const char* other : {"android.permission.RECORD_AUDIO", "android.permission.SEND_SMS", "x"})
        EXPECT_EQ(words.questionFor(other).find("android.permission"), std::string::npos) << other;
}

TEST(AskingPermissions, RepeatedQuestionsWaitForTheOpenOneAndAreTracedOnce) {
    testing_support::TempDir dir;
    EngineRig rig(dir.path() + "/trace.jsonl",
                  [](engine::EngineSetup& setup) { setup.permissions = std::make_unique<engine::AskingPermissions>("NURA과학"); });
    // Six requests for one permission, five of them without a listener, while the first question
    // is still open: one dialog and one trace line must serve them all.
    for (int i = 0; i < 5; ++i) rig.engine().permissions().requestWithoutAnswer("android.permission.CAMERA");
    rig.engine().permissions().request({"android.permission.CAMERA"}, std::make_shared<Answers>());
    EXPECT_EQ(rig.engine().dialogs().showingCount(), 1u);
    // The file is read while the engine still runs, so a trace line has to reach the file when it
    // is written, not at shutdown.
    std::ifstream in(dir.path() + "/trace.jsonl");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t requests = 0;
    // Counts occurrences by searching again from one past the last hit; the name appears once in a
    // request's line.
    for (std::size_t at = text.find("permission_request"); at != std::string::npos; at = text.find("permission_request", at + 1))
        ++requests;
    EXPECT_EQ(requests, 1u) << text;
    rig.engine().dialogs().dismiss();  // closing the question refuses it
    rig.frames(1);
    // The one refusal must settle the repeated requests too, or the next of them would have opened
    // a dialog by now.
    EXPECT_FALSE(rig.engine().dialogs().anyShowing());
    EXPECT_FALSE(rig.engine().permissions().isGranted("android.permission.CAMERA"));
}

TEST(AskingPermissions, ARefusalForGoodIsTheAnswerFromThenOnWithoutAQuestionUntilGranted) {
    testing_support::TempDir dir;
    EngineRig rig(dir.path() + "/trace.jsonl",
                  [](engine::EngineSetup& setup) { setup.permissions = std::make_unique<engine::AskingPermissions>("NURA과학"); });
    const std::string camera = "android.permission.CAMERA";
    auto& permissions = rig.engine().permissions();
    auto& dialogs = rig.engine().dialogs();
    auto answers = std::make_shared<Answers>();
    permissions.request({camera}, answers);
    dialogs.press("거부");
    rig.frames(1);
    permissions.request({camera}, answers);
    dialogs.press("다시 묻지 않음");
    rig.frames(1);
    ASSERT_EQ(answers->got, (std::vector<std::string>{"denied " + camera, "forever " + camera}));

    // These five have no listener, so of the six requests made here just the last adds an answer,
    // taking the list from two to three.
    for (int i = 0; i < 5; ++i) permissions.requestWithoutAnswer(camera);
    permissions.request({camera}, answers);
    EXPECT_FALSE(dialogs.anyShowing()) << "no question after a refusal for good";
    EXPECT_EQ(answers->got.size(), 2u) << "its answer comes on the next frame";
    rig.frames(1);
    EXPECT_EQ(answers->got.back(), "forever " + camera);
    EXPECT_EQ(answers->got.size(), 3u);

    std::ifstream in(dir.path() + "/trace.jsonl");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t requests = 0;
    for (std::size_t at = text.find("permission_request"); at != std::string::npos; at = text.find("permission_request", at + 1))
        ++requests;
    // The plain refusal and the refusal for good each had a dialog. The six later requests were
    // answered without one and must leave no line.
    EXPECT_EQ(requests, 2u) << "one line for each question shown: " << text;

    // Granted on the settings page and taken away again there, it is asked once more.
    auto& backend = static_cast<engine::AskingPermissions&>(permissions.backend());
    backend.grant(camera);
    // After the grant, taking the permission away must leave it open to asking and not bring back
    // the refusal for good.
    backend.revoke(camera);
    permissions.request({camera}, answers);
    ASSERT_TRUE(dialogs.anyShowing());
    EXPECT_EQ(dialogs.top()->message(), "NURA과학에서 사진을 촬영하고 동영상을 녹화하도록 허용하시겠습니까?");
}
