#pragma once

#include <functional>
#include <string>

#include "engine/platform/Permissions.h"

// The receiver of one permission request: a callback for each answer, any of them absent.
// A denied-for-good answer goes to the denied callback when it has none of its own.
class AndroidPermissionCheckCallback : public engine::PermissionCallbacks {
public:
    using Action = std::function<void(const std::string& permission)>;

    AndroidPermissionCheckCallback(Action granted, Action denied, Action deniedAndDontAskAgain = nullptr)
        : OnPermissionGrantedAction(std::move(granted)),
          OnPermissionDeniedAction(std::move(denied)),
          OnPermissionDeniedAndDontAskAgainAction(std::move(deniedAndDontAskAgain)) {}

    void onPermissionGranted(const std::string& permission) override;
    void onPermissionDenied(const std::string& permission) override;
    void onPermissionDeniedAndDontAskAgain(const std::string& permission) override;

    Action OnPermissionGrantedAction;
    Action OnPermissionDeniedAction;
    Action OnPermissionDeniedAndDontAskAgainAction;
};
