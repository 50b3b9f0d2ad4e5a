/*
 * Plays the user's side of permission requests without showing a dialog. Each request records the
 * permission, looks up its scripted answer and queues it in pending_; no receiver hears anything
 * until deliverAnswers() empties that queue. The answer is fixed when the question is asked, so a
 * later setAnswer() does not change one already queued.
 */
#include "engine/headless/ScriptedPermissions.h"
#include "engine/platform/Permissions.h"

namespace engine {

PermissionAnswer ScriptedPermissions::answerFor(const std::string& permission) const {
    auto it = answers_.find(permission);
    return it == answers_.end() ? defaultAnswer_ : it->second;
}

void ScriptedPermissions::request(const std::vector<std::string>& permissions, std::shared_ptr<PermissionCallbacks> receiver) {
    for (const auto& permission : permissions) {
        noteAsked(permission);
        answerLater(receiver, permission, answerFor(permission));
    }
}

void ScriptedPermissions::requestWithoutAnswer(const std::string& permission) {
    // A question that is still open is not asked a second time.
    if (isQuestionOpen(permission)) return;
    noteAsked(permission);
    answerLater(nullptr, permission, answerFor(permission));
}

void ScriptedPermissions::answerLater(std::shared_ptr<PermissionCallbacks> receiver, const std::string& permission,
                                      PermissionAnswer answer) {
    // A refusal for good shows in isDeniedForGood() as soon as it is queued, before the receiver
    // hears of it, while a granted answer takes effect only on delivery.
    if (answer == PermissionAnswer::DeniedForGood) deniedForGood_.insert(permission);
    else deniedForGood_.erase(permission);
    pending_.push_back({std::move(receiver), permission, answer});
}

bool ScriptedPermissions::isQuestionOpen(const std::string& permission) const {
    // Questions with a receiver are passed over, so one opened by request() does not hold back
    // requestWithoutAnswer().
    for (const auto& p : pending_)
        if (p.permission == permission && !p.receiver) return true;
    return false;
}

bool ScriptedPermissions::openAppSettings(const std::string& packageName) {
    settingsOpenedFor_.push_back(packageName);
    if (settingsGrant_)
        for (const auto& permission : asked_) grant(permission);
    return true;
}

void ScriptedPermissions::deliverAnswers() {
    std::vector<PendingAnswer> answers;
    // Swapped out first, so a callback that asks again fills the emptied pending_ for the next
    // delivery instead of growing the vector being looped over.
    answers.swap(pending_);
    for (auto& a : answers) {
        // Granted before the callback, so isGranted() is already true inside it.
        if (a.answer == PermissionAnswer::Granted) grant(a.permission);
        if (!a.receiver) continue;
        switch (a.answer) {
            case PermissionAnswer::Granted: a.receiver->onPermissionGranted(a.permission); break;
            case PermissionAnswer::Denied: a.receiver->onPermissionDenied(a.permission); break;
            case PermissionAnswer::DeniedForGood: a.receiver->onPermissionDeniedAndDontAskAgain(a.permission); break;
        }
    }
}

}  // namespace engine
