#include "engine/headless/ScriptedPermissions.h"

namespace engine {

PermissionAnswer ScriptedPermissions::answerFor(const std::string& permission) const {
    auto it = answers_.find(permission);
    return it == answers_.end() ? defaultAnswer_ : it->second;
}

void ScriptedPermissions::request(const std::vector<std::string>& permissions,
                                  std::shared_ptr<PermissionCallbacks> receiver) {
    for (const auto& permission : permissions) {
        asked_.push_back(permission);
        pending_.push_back({receiver, permission, answerFor(permission)});
    }
}

void ScriptedPermissions::requestWithoutAnswer(const std::string& permission) {
    asked_.push_back(permission);
    pending_.push_back({nullptr, permission, answerFor(permission)});
}

bool ScriptedPermissions::openAppSettings(const std::string& packageName) {
    settingsOpenedFor_.push_back(packageName);
    if (settingsGrant_)
        for (const auto& permission : asked_) granted_.insert(permission);
    return true;
}

void ScriptedPermissions::deliverAnswers() {
    std::vector<PendingAnswer> answers;
    answers.swap(pending_);
    for (auto& a : answers) {
        if (a.answer == PermissionAnswer::Granted) granted_.insert(a.permission);
        if (!a.receiver) continue;
        switch (a.answer) {
            case PermissionAnswer::Granted: a.receiver->onPermissionGranted(a.permission); break;
            case PermissionAnswer::Denied: a.receiver->onPermissionDenied(a.permission); break;
            case PermissionAnswer::DeniedForGood: a.receiver->onPermissionDeniedAndDontAskAgain(a.permission); break;
        }
    }
}

}  // namespace engine
