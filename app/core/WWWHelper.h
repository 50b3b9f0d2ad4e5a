#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/net/WebRequest.h"

// Runs the manager's web requests and hands each finished one to every subscriber of the
// request-completed event, with the id, callback and parameters its caller gave. Lives for
// the whole process on an object of its own that survives every scene load.
class WWWHelper : public engine::Component {
public:
    using Parameters = std::vector<std::any>;
    using Callback = std::function<void(int id, engine::WebRequest& request, const Parameters& parameters)>;
    using HttpRequestDelegate =
        std::function<void(int id, engine::WebRequest& request, const Callback& action, const Parameters& parameters)>;
    using SubscriptionId = std::uint64_t;
    using FormFields = std::vector<std::pair<std::string, std::string>>;

    // The single helper; made, with its object, on first use or when the last one is gone.
    static WWWHelper& Instance(engine::Engine& engine);
    static engine::Ref<WWWHelper> current;
    static engine::Ref<engine::GameObject> container;

    int requestId = 0;

    // The request-completed event; every subscriber runs, in the order of subscription.
    SubscriptionId subscribe(HttpRequestDelegate handler);
    void unsubscribe(SubscriptionId id);
    std::size_t subscriberCount() const { return subscribers_.size(); }

    void get(int id, const std::string& url, Callback action, Parameters parameters);
    void post(int id, const std::string& url, const FormFields& data, Callback action, Parameters parameters);

protected:
    void awake() override;

private:
    engine::Task WaitForRequest(int id, std::shared_ptr<engine::WebRequest> request, Callback action, Parameters parameters);

    std::vector<std::pair<SubscriptionId, HttpRequestDelegate>> subscribers_;
    SubscriptionId nextSubscription_ = 1;
};
