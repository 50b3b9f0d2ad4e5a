/*
 * Starts web requests and waits for each in a task of its own, then passes the result to the
 * subscribers. The caller's callback is not run here: it is handed to them along with the request,
 * so it runs only if one of them calls it.
 */
#include "app/core/WWWHelper.h"

#include "engine/core/Engine.h"
#include "engine/net/WebClient.h"

engine::Ref<WWWHelper> WWWHelper::current;
engine::Ref<engine::GameObject> WWWHelper::container;

WWWHelper& WWWHelper::Instance(engine::Engine& engine) {
    if (!current) {
        auto& object = engine.createObject("WWWHelper");
        // Set before the component is added, because awake reads it to keep the object across
        // scene loads.
        container = &object;
        current = &object.addComponent<WWWHelper>();
    }
    return *current;
}

void WWWHelper::awake() {
    if (container) engine().scenes().keepAcrossLoads(*container);
}

// Ids count up from 1 and are not reused, so an old id cannot remove a later subscriber.
WWWHelper::SubscriptionId WWWHelper::subscribe(HttpRequestDelegate handler) {
    subscribers_.emplace_back(nextSubscription_, std::move(handler));
    return nextSubscription_++;
}

void WWWHelper::unsubscribe(SubscriptionId id) {
    std::erase_if(subscribers_, [id](const auto& s) { return s.first == id; });
}

void WWWHelper::get(int id, const std::string& url, Callback action, Parameters parameters) {
    startTask(WaitForRequest(id, engine().web().get(url), std::move(action), std::move(parameters)));
}

void WWWHelper::post(int id, const std::string& url, const FormFields& data, Callback action, Parameters parameters) {
    startTask(WaitForRequest(id, engine().web().postForm(url, data), std::move(action), std::move(parameters)));
}

engine::Task WWWHelper::WaitForRequest(int id, std::shared_ptr<engine::WebRequest> request, Callback action, Parameters parameters) {
    auto answered = engine::until([&] { return request->isDone(); });
    co_await answered;
    // A subscriber may subscribe or leave while the event runs; the event goes to those
    // that were there when the request finished.
    auto subscribers = subscribers_;
    // The loop runs over the copy, so changes to the live list do not disturb it. If the first of
    // three subscribers removes the third, the third is skipped.
    for (const auto& subscriber : subscribers) {
        bool stillSubscribed =
            std::any_of(subscribers_.begin(), subscribers_.end(), [&](const auto& s) { return s.first == subscriber.first; });
        if (stillSubscribed) subscriber.second(id, *request, action, parameters);
    }
    request.reset();
}
