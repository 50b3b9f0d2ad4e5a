#include "engine/platform/Permissions.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// For a set-up without permissions: nothing is granted and every question is refused.
class NoPermissions : public PermissionBackend {
public:
    bool isGranted(const std::string&) const override { return false; }
    void request(const std::vector<std::string>& permissions, std::shared_ptr<PermissionCallbacks> receiver) override {
        for (const auto& p : permissions) pending_.push_back({receiver, p});
    }
    void requestWithoutAnswer(const std::string&) override {}
    bool openAppSettings(const std::string&) override { return false; }
    void deliverAnswers() override {
        auto answers = std::move(pending_);
        pending_.clear();
        for (auto& [receiver, permission] : answers)
            if (receiver) receiver->onPermissionDenied(permission);
    }

private:
    std::vector<std::pair<std::shared_ptr<PermissionCallbacks>, std::string>> pending_;
};
}  // namespace

Permissions::Permissions(Engine& engine, std::unique_ptr<PermissionBackend> backend)
    : engine_(engine), backend_(backend ? std::move(backend) : std::make_unique<NoPermissions>()) {
    backend_->attach(engine);
}

bool Permissions::isGranted(const std::string& permission) const { return backend_->isGranted(permission); }

void Permissions::request(const std::vector<std::string>& permissions, std::shared_ptr<PermissionCallbacks> receiver) {
    // The receiver hears every answer; only what the user sees anew is traced.
    std::vector<std::string> shown;
    for (const auto& permission : permissions)
        if (!backend_->isQuestionOpen(permission)) shown.push_back(permission);
    if (!shown.empty()) engine_.trace().emit("permission_request", {{"names", shown}});
    backend_->request(permissions, std::move(receiver));
}

void Permissions::requestWithoutAnswer(const std::string& permission) {
    if (backend_->isQuestionOpen(permission)) return;
    engine_.trace().emit("permission_request", {{"names", std::vector<std::string>{permission}}});
    backend_->requestWithoutAnswer(permission);
}

bool Permissions::openAppSettings(const std::string& packageName) {
    if (!backend_->openAppSettings(packageName)) return false;
    engine_.trace().emit("settings_opened");
    // The settings page covers the app: it loses the focus now and has it back once the
    // user returns, a frame later.
    engine_.post([this] {
        engine_.setFocus(false);
        engine_.post([this] { engine_.setFocus(true); });
    });
    return true;
}

void Permissions::deliverAnswers() { backend_->deliverAnswers(); }

}  // namespace engine
