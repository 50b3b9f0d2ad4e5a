#pragma once

#include <deque>
#include <memory>
#include <string>

#include "engine/headless/ScriptedPermissions.h"
#include "engine/platform/Forward.h"

namespace engine {

// Permissions that the person at the desktop answers: each question is a dialog in the
// window with the buttons "허용", "거부" and "다시 묻지 않음", one question at a time.
class AskingPermissions : public ScriptedPermissions {
public:
    void attach(Engine& engine) override;
    void request(const std::vector<std::string>& permissions, std::shared_ptr<PermissionCallbacks> receiver) override;
    void requestWithoutAnswer(const std::string& permission) override;

private:
    struct Question {
        std::string permission;
        std::shared_ptr<PermissionCallbacks> receiver;
    };

    void ask(Question question);
    void showNext();
    void answer(PermissionAnswer given);

    DialogService* dialogs_ = nullptr;
    std::deque<Question> questions_;
    bool showing_ = false;
};

}  // namespace engine
