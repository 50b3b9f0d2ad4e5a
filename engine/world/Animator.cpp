#include "engine/world/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/world/AnimationPlayer.h"

namespace engine {

std::vector<std::string> AnimatorController::clips() const {
    std::vector<std::string> names;
    for (const auto& s : states)
        if (!s.clip.empty() && std::find(names.begin(), names.end(), s.clip) == names.end()) names.push_back(s.clip);
    return names;
}

const AnimatorController::State* AnimatorController::state(const std::string& name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

std::shared_ptr<const AnimatorController> AnimatorController::parse(const nlohmann::json& json, std::string& why) {
    auto controller = std::make_shared<AnimatorController>();
    if (!json.is_object() || !json.contains("states") || !json["states"].is_array() || json["states"].empty()) {
        why = "an animator controller needs its states";
        return nullptr;
    }
    for (const auto& s : json["states"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            why = "a state without a name";
            return nullptr;
        }
        State state;
        state.name = s["name"].get<std::string>();
        state.clip = s.value("clip", "");
        state.length = s.contains("length") && s["length"].is_number() ? std::max(0.0f, s["length"].get<float>()) : 1.0f;
        state.loop = s.value("loop", true);
        state.next = s.value("next", "");
        if (s.contains("interruptible")) {
            if (!s["interruptible"].is_boolean()) {
                why = "the state '" + state.name + "' says interruptible neither true nor false";
                return nullptr;
            }
            state.interruptible = s["interruptible"].get<bool>();
        }
        if (s.contains("events") && s["events"].is_array())
            for (const auto& e : s["events"]) {
                if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("time") || !e["time"].is_number()) {
                    why = "an event of the state '" + state.name + "' needs its name and time";
                    return nullptr;
                }
                state.events.push_back({e["time"].get<float>(), e["name"].get<std::string>()});
            }
        controller->states.push_back(std::move(state));
    }
    controller->defaultState = json.value("default", controller->states.front().name);
    if (!controller->state(controller->defaultState)) {
        why = "the default state '" + controller->defaultState + "' is none of its states";
        return nullptr;
    }
    if (json.contains("transitions") && json["transitions"].is_array())
        for (const auto& t : json["transitions"]) {
            Transition transition{t.value("from", ""), t.value("trigger", ""), t.value("to", "")};
            if (transition.trigger.empty() || !controller->state(transition.to) ||
                (!transition.from.empty() && !controller->state(transition.from))) {
                why = "a transition on '" + transition.trigger + "' names no state it can go to";
                return nullptr;
            }
            controller->transitions.push_back(std::move(transition));
        }
    return controller;
}

void Animator::start() {
    if (controller) enter(controller->defaultState);
}

void Animator::SetTrigger(const std::string& name) { triggers_.push_back(name); }

// Before its first update an animator is as good as in its default state, which it enters then.
const AnimatorController::State* Animator::stateNow() const {
    if (!controller) return nullptr;
    return controller->state(state_.empty() ? controller->defaultState : state_);
}

float Animator::currentStateLength(int layer) const {
    const auto* s = layer == 0 ? stateNow() : nullptr;
    return s ? s->length : 0;
}

int Animator::playingClipCount(int layer) const {
    const auto* s = layer == 0 ? stateNow() : nullptr;
    return s && !s->clip.empty() ? 1 : 0;
}

void Animator::enter(const std::string& name) {
    state_ = name;
    time_ = 0;
    const auto* s = controller->state(name);
    if (auto* player = gameObject().getComponentInChildren<AnimationPlayer>(); player && s && !s->clip.empty()) {
        player->loop = s->loop;
        player->play(s->clip);
    }
}

bool Animator::takeTriggers() {
    auto triggers = std::move(triggers_);
    triggers_.clear();
    for (const auto& trigger : triggers) {
        auto it = std::find_if(controller->transitions.begin(), controller->transitions.end(), [&](const auto& t) {
            return t.trigger == trigger && (t.from.empty() || t.from == state_);
        });
        if (it != controller->transitions.end()) {
            enter(it->to);
            return true;
        }
    }
    return false;
}

void Animator::update() {
    if (!controller) return;
    if (state_.empty()) enter(controller->defaultState);
    const auto* now = controller->state(state_);
    bool whole = now && !now->loop && !now->interruptible;
    // Triggers set since the last update: the first that leads somewhere moves the state,
    // unless the state plays whole.
    if (!whole) takeTriggers();
    float before = time_;
    time_ += engine().time().deltaTime();
    const auto* s = controller->state(state_);
    if (!s) return;
    raiseEvents(*s, before, time_);
    if (s->loop || time_ < s->length) return;
    if (whole && takeTriggers()) return;
    enter(s->next.empty() ? controller->defaultState : s->next);
}

void Animator::raiseEvents(const AnimatorController::State& state, float from, float to) {
    if (state.events.empty()) return;
    // A looping state's events come again each turn: the times are taken within the turn.
    float turnStart = 0;
    if (state.loop && state.length > 0) turnStart = std::floor(from / state.length) * state.length;
    std::vector<std::string> due;
    for (float start = turnStart; start <= to; start += state.length) {
        for (const auto& e : state.events) {
            float at = start + e.time;
            if ((at > from || (from == 0 && at == 0)) && at <= to) due.push_back(e.name);
        }
        if (!state.loop || state.length <= 0) break;
    }
    // A handler may set a trigger or change the state: the names are taken first.
    for (const auto& name : due) animationEvent.emit(name);
}

}  // namespace engine
