#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Forward.h"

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

// Where permission questions go: the platform, a script, or the person at the desktop.
class PermissionBackend {
public:
    virtual ~PermissionBackend() = default;
    // Called once, when the engine that uses it is ready.
    virtual void attach(Engine& /*engine*/) {}
    virtual bool isGranted(const std::string& permission) const = 0;
    // Asks the user; one answer per permission reaches the receiver on a later frame.
    virtual void request(const std::vector<std::string>& permissions, std::shared_ptr<PermissionCallbacks> receiver) = 0;
    // Asks the user and tells nobody the answer.
    virtual void requestWithoutAnswer(const std::string& permission) = 0;
    // The user has this permission's question before them now, still unanswered.
    virtual bool isQuestionOpen(const std::string& /*permission*/) const { return false; }
    // The user's last answer for this permission was "do not ask again".
    virtual bool isDeniedForGood(const std::string& /*permission*/) const { return false; }
    // Opens the app's page of the system settings; false when that cannot be done.
    virtual bool openAppSettings(const std::string& packageName) = 0;
    // Hands the answers that have arrived to their receivers, on the main thread.
    virtual void deliverAnswers() = 0;
};

// Runtime permissions by their platform names ("android.permission.CAMERA"), as the app
// sees them: every question and every visit to the settings page goes to the trace, and
// the settings page takes the app's focus while it is open. As on a phone, asking for a
// permission whose question is open shows nothing new and is not traced again; a receiver
// that asks so hears the open question's answer. A permission the user refused for good is
// not asked again until it is granted (on the settings page): a request for it is answered
// "denied for good" on the next frame, with no question and no trace.
class Permissions {
public:
    Permissions(Engine& engine, std::unique_ptr<PermissionBackend> backend);

    bool isGranted(const std::string& permission) const;
    bool isDeniedForGood(const std::string& permission) const { return backend_->isDeniedForGood(permission); }
    void request(const std::vector<std::string>& permissions, std::shared_ptr<PermissionCallbacks> receiver);
    void requestWithoutAnswer(const std::string& permission);
    bool openAppSettings(const std::string& packageName);
    void deliverAnswers();

    PermissionBackend& backend() { return *backend_; }

private:
    struct KnownRefusal {
        std::shared_ptr<PermissionCallbacks> receiver;
        std::string permission;
    };

    bool refusedForGood(const std::string& permission) const;

    Engine& engine_;
    std::unique_ptr<PermissionBackend> backend_;
    std::vector<KnownRefusal> knownRefusals_;
};

}  // namespace engine
