#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/Permissions.h"

namespace engine {

// Permissions whose user is a script: each permission has the answer the user gives when
// asked (granted, denied, or denied for good), and the app's settings page grants what the
// user was asked for when settingsGrant is on. The desktop app sets it up from the command
// line; tests change it as they go and read what was asked.
class ScriptedPermissions : public PermissionBackend {
public:
    explicit ScriptedPermissions(PermissionAnswer defaultAnswer = PermissionAnswer::Granted) : defaultAnswer_(defaultAnswer) {}

    bool isGranted(const std::string& permission) const override { return allGranted_ || granted_.count(permission) != 0; }
    void request(const std::vector<std::string>& permissions, std::shared_ptr<PermissionCallbacks> receiver) override;
    void requestWithoutAnswer(const std::string& permission) override;
    bool openAppSettings(const std::string& packageName) override;
    void deliverAnswers() override;
    // Asked and not yet answered: the answer waits for the next frame.
    bool isQuestionOpen(const std::string& permission) const override;
    bool isDeniedForGood(const std::string& permission) const override { return deniedForGood_.count(permission) != 0; }

    // Granted, wherever the user did it; a refusal for good ends with it.
    void grant(const std::string& permission) {
        granted_.insert(permission);
        deniedForGood_.erase(permission);
    }
    // Every permission counts as granted, asked for or not.
    void grantAll() { allGranted_ = true; }
    void revoke(const std::string& permission) { granted_.erase(permission); }
    void setAnswer(const std::string& permission, PermissionAnswer answer) { answers_[permission] = answer; }
    void setDefaultAnswer(PermissionAnswer answer) { defaultAnswer_ = answer; }
    void setSettingsGrant(bool grants) { settingsGrant_ = grants; }

    // Every permission asked for, in order, by either kind of request.
    const std::vector<std::string>& asked() const { return asked_; }
    const std::vector<std::string>& settingsOpenedFor() const { return settingsOpenedFor_; }

protected:
    // The user's answer reaches the receiver (if any) on the next frame.
    void answerLater(std::shared_ptr<PermissionCallbacks> receiver, const std::string& permission, PermissionAnswer answer);
    void noteAsked(const std::string& permission) { asked_.push_back(permission); }

private:
    struct PendingAnswer {
        std::shared_ptr<PermissionCallbacks> receiver;
        std::string permission;
        PermissionAnswer answer;
    };

    PermissionAnswer answerFor(const std::string& permission) const;

    PermissionAnswer defaultAnswer_;
    bool settingsGrant_ = false;
    bool allGranted_ = false;
    std::set<std::string> granted_;
    std::set<std::string> deniedForGood_;
    std::map<std::string, PermissionAnswer> answers_;
    std::vector<PendingAnswer> pending_;
    std::vector<std::string> asked_;
    std::vector<std::string> settingsOpenedFor_;
};

}  // namespace engine
