/*
 * Turns permission requests into dialogs, shown one after another from a queue. request and
 * requestWithoutAnswer hand a new question to ask, which counts it and shows it if no dialog is
 * up. A button or a dismissal leads to answer, which passes the result on and shows the next
 * question. The question on the screen is the front of questions_ and stays there until it is
 * answered. attach has to come first, as no dialog can be made without the dialog service.
 */
#include "engine/desktop/AskingPermissions.h"

#include <algorithm>

#include "engine/platform/DialogService.h"
#include "engine/platform/Permissions.h"

#include "engine/core/Engine.h"

namespace engine {

void AskingPermissions::attach(Engine& engine) { dialogs_ = &engine.dialogs(); }

std::string AskingPermissions::questionFor(const std::string& permission) const {
    struct Wording {
        const char* permission;
        const char* ask;
    };
    static const Wording kWordings[] = {
        {"android.permission.WRITE_EXTERNAL_STORAGE", "기기의 사진, 미디어, 파일에 액세스하도록"},
        {"android.permission.READ_EXTERNAL_STORAGE", "기기의 사진, 미디어, 파일에 액세스하도록"},
        {"android.permission.CAMERA", "사진을 촬영하고 동영상을 녹화하도록"},
        {"android.permission.RECORD_AUDIO", "오디오를 녹음하도록"},
        {"android.permission.ACCESS_FINE_LOCATION", "이 기기의 위치에 액세스하도록"},
        {"android.permission.BLUETOOTH", "주변 기기를 찾아 연결하도록"},
    };
    // An app named X asking for the camera gives "X에서 사진을 촬영하고 동영상을 녹화하도록 허용하시겠습니까?"; a permission
    // outside the table gets the general sentence below.
    for (const auto& w : kWordings)
        if (permission == w.permission) return appName_ + "에서 " + w.ask + " 허용하시겠습니까?";
    return appName_ + "에서 필요한 권한을 사용하도록 허용하시겠습니까?";
}

bool AskingPermissions::isQuestionOpen(const std::string& permission) const {
    for (const auto& q : questions_)
        if (q.permission == permission) return true;
    return ScriptedPermissions::isQuestionOpen(permission);
}

void AskingPermissions::request(const std::vector<std::string>& permissions, std::shared_ptr<PermissionCallbacks> receiver) {
    for (const auto& permission : permissions) {
        // A question already before the user is not asked again; its answer goes to both.
        auto open = std::find_if(questions_.begin(), questions_.end(), [&](const Question& q) { return q.permission == permission; });
        if (open != questions_.end()) open->receivers.push_back(receiver);
        else ask({permission, {receiver}});
    }
}

void AskingPermissions::requestWithoutAnswer(const std::string& permission) {
    // An open question will be answered anyway and a granted permission needs none, so neither
    // gets another dialog.
    if (isQuestionOpen(permission) || isGranted(permission)) return;
    ask({permission, {}});
}

void AskingPermissions::ask(Question question) {
    noteAsked(question.permission);
    // Counted before the dialog is built: showNext reads 1 at the first asking and 2 at the
    // second, which brings the third button.
    ++timesAsked_[question.permission];
    questions_.push_back(std::move(question));
    if (!showing_) showNext();
}

void AskingPermissions::showNext() {
    if (questions_.empty() || !dialogs_) return;
    showing_ = true;
    const std::string& permission = questions_.front().permission;
    auto dialog = dialogs_->create(appName_, questionFor(permission));
    dialog->addButton("허용", [this] { answer(PermissionAnswer::Granted); });
    dialog->addButton("거부", [this] { answer(PermissionAnswer::Denied); });
    // As on a phone, the user can stop the questions only once they have seen one.
    if (timesAsked_[permission] > 1) dialog->addButton("다시 묻지 않음", [this] { answer(PermissionAnswer::DeniedForGood); });
    dialog->setDismissAction([this] { answer(PermissionAnswer::Denied); });
    dialog->show();
}

void AskingPermissions::answer(PermissionAnswer given) {
    // Taken off the queue before the answer is passed on, so that showNext finds the following
    // question in front.
    Question question = std::move(questions_.front());
    questions_.pop_front();
    showing_ = false;
    if (given == PermissionAnswer::Granted) grant(question.permission);
    // Without receivers the answer is still passed on once, with a null receiver.
    if (question.receivers.empty()) answerLater(nullptr, question.permission, given);
    for (auto& receiver : question.receivers) answerLater(receiver, question.permission, given);
    showNext();
}

}  // namespace engine
