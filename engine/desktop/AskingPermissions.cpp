#include "engine/desktop/AskingPermissions.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Permissions.h"

#include "engine/core/Engine.h"

namespace engine {

void AskingPermissions::attach(Engine& engine) { dialogs_ = &engine.dialogs(); }

void AskingPermissions::request(const std::vector<std::string>& permissions,
                                std::shared_ptr<PermissionCallbacks> receiver) {
    for (const auto& permission : permissions) ask({permission, receiver});
}

void AskingPermissions::requestWithoutAnswer(const std::string& permission) {
    for (const auto& q : questions_)
        if (q.permission == permission && !q.receiver) return;
    if (isGranted(permission)) return;
    ask({permission, nullptr});
}

void AskingPermissions::ask(Question question) {
    noteAsked(question.permission);
    questions_.push_back(std::move(question));
    if (!showing_) showNext();
}

void AskingPermissions::showNext() {
    if (questions_.empty() || !dialogs_) return;
    showing_ = true;
    auto dialog = dialogs_->create("권한 요청", "앱이 다음 권한을 요청합니다.\n" + questions_.front().permission);
    dialog->addButton("허용", [this] { answer(PermissionAnswer::Granted); });
    dialog->addButton("거부", [this] { answer(PermissionAnswer::Denied); });
    dialog->addButton("다시 묻지 않음", [this] { answer(PermissionAnswer::DeniedForGood); });
    dialog->setDismissAction([this] { answer(PermissionAnswer::Denied); });
    dialog->show();
}

void AskingPermissions::answer(PermissionAnswer given) {
    Question question = std::move(questions_.front());
    questions_.pop_front();
    showing_ = false;
    if (given == PermissionAnswer::Granted) grant(question.permission);
    answerLater(question.receiver, question.permission, given);
    showNext();
}

}  // namespace engine
