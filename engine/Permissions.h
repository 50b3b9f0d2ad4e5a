#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// The receiver of a permission request's answers; each arrives later, on the main thread.
class PermissionCallbacks {
public:
    virtual ~PermissionCallbacks() = default;
    virtual void onPermissionGranted(const std::string& permission) = 0;
    virtual void onPermissionDenied(const std::string& permission) = 0;
    virtual void onPermissionDeniedAndDontAskAgain(const std::string& permission) = 0;
};

enum class PermissionAnswer { Granted, Denied, DeniedForGood };

// Runtime permissions by their platform names ("android.permission.CAMERA").
class Permissions {
public:
    virtual ~Permissions() = default;
    virtual bool isGranted(const std::string& permission) const = 0;
    // Asks the user; one answer per permission reaches the receiver on a later frame.
    virtual void request(const std::vector<std::string>& permissions, std::shared_ptr<PermissionCallbacks> receiver) = 0;
    // The engine's own request: asks the user and tells nobody the answer.
    virtual void requestWithoutAnswer(const std::string& permission) = 0;
    // Opens the app's page of the system settings; false when that cannot be done.
    virtual bool openAppSettings(const std::string& packageName) = 0;
    // Hands the answers that have arrived to their receivers; the engine calls it once a
    // frame on the main thread.
    virtual void deliverAnswers() = 0;
};

}  // namespace engine
