#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/headless/ScriptedPermissions.h"
#include "engine/platform/Forward.h"

namespace engine {

// Permissions that the person at the desktop answers, one question at a time, each a dialog
// in the window as a phone words it: the app's name, a sentence for what is asked (never
// the permission's own name), "허용" and "거부", and from the second time a permission is
// asked also "다시 묻지 않음".
class AskingPermissions : public ScriptedPermissions {
public:
    explicit AskingPermissions(std::string appName) : appName_(std::move(appName)) {}

    void attach(Engine& engine) override;
    void request(const std::vector<std::string>& permissions, std::shared_ptr<PermissionCallbacks> receiver) override;
    void requestWithoutAnswer(const std::string& permission) override;
    bool isQuestionOpen(const std::string& permission) const override;

    // The question's sentence for a permission of that name.
    std::string questionFor(const std::string& permission) const;

private:
    struct Question {
        std::string permission;
        std::vector<std::shared_ptr<PermissionCallbacks>> receivers;
    };

    void ask(Question question);
    void showNext();
    void answer(PermissionAnswer given);

    std::string appName_;
    DialogService* dialogs_ = nullptr;
    std::map<std::string, int> timesAsked_;
    std::deque<Question> questions_;
    bool showing_ = false;
};

}  // namespace engine
