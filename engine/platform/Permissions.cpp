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

bool Permissions::refusedForGood(const std::string& permission) const {
    return !backend_->isGranted(permission) && backend_->isDeniedForGood(permission);
}

void Permissions::request(const std::vector<std::string>& permissions, std::shared_ptr<PermissionCallbacks> receiver) {
    // The receiver hears every answer; only what the user sees anew is traced.
    std::vector<std::string> asked, shown;
    for (const auto& permission : permissions) {
        if (refusedForGood(permission)) {
            knownRefusals_.push_back({receiver, permission});
            continue;
        }
        asked.push_back(permission);
        if (!backend_->isQuestionOpen(permission)) shown.push_back(permission);
    }
    if (!shown.empty()) engine_.trace().emit("permission_request", {{"names", shown}});
    if (!asked.empty()) backend_->request(asked, std::move(receiver));
    // Answers that come without the user (a script's, a refusal known) arrive in the frames after this one.
    engine_.requestFrame();
}

void Permissions::requestWithoutAnswer(const std::string& permission) {
    if (refusedForGood(permission) || backend_->isQuestionOpen(permission)) return;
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

void Permissions::deliverAnswers() {
    // Taken first: a receiver that asks again while it hears its answer hears the next one
    // on the next frame, as from the user.
    auto refusals = std::move(knownRefusals_);
    knownRefusals_.clear();
    backend_->deliverAnswers();
    for (auto& [receiver, permission] : refusals)
        if (receiver) receiver->onPermissionDeniedAndDontAskAgain(permission);
}

}  // namespace engine
