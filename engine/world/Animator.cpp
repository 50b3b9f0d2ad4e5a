#include "engine/world/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/InputLimits.h"
#include "engine/core/JsonFields.h"
#include "engine/core/Log.h"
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
        JsonFields fields(s, "the state '" + excerpt(state.name, 60) + "'");
        fields.text("clip", state.clip).number("length", state.length).flag("loop", state.loop).text("next", state.next);
        if (!fields.ok()) {
            why = fields.why();
            return nullptr;
        }
        state.length = std::max(0.0f, state.length);
        if (s.contains("interruptible")) {
            if (!s["interruptible"].is_boolean()) {
                why = "the state '" + excerpt(state.name, 60) + "' says interruptible neither true nor false";
                return nullptr;
            }
            state.interruptible = s["interruptible"].get<bool>();
        }
        if (s.contains("events") && s["events"].is_array())
            for (const auto& e : s["events"]) {
                Event event;
                JsonFields eventFields(e, "an event of the state '" + excerpt(state.name, 60) + "'");
                eventFields.text("name", event.name).number("time", event.time);
                if (!eventFields.ok() || !e.contains("name") || !e.contains("time")) {
                    why = eventFields.ok() ? "an event of the state '" + excerpt(state.name, 60) + "' needs its name and time" : eventFields.why();
                    return nullptr;
                }
                state.events.push_back(std::move(event));
            }
        controller->states.push_back(std::move(state));
    }
    controller->defaultState = controller->states.front().name;
    JsonFields top(json, "the animator controller");
    if (!top.text("default", controller->defaultState).ok()) {
        why = top.why();
        return nullptr;
    }
    if (!controller->state(controller->defaultState)) {
        why = "the default state '" + excerpt(controller->defaultState, 60) + "' is none of its states";
        return nullptr;
    }
    if (json.contains("transitions") && json["transitions"].is_array())
        for (const auto& t : json["transitions"]) {
            Transition transition;
            JsonFields fields(t, "a transition");
            fields.text("from", transition.from).text("trigger", transition.trigger).text("to", transition.to);
            if (!fields.ok()) {
                why = fields.why();
                return nullptr;
            }
            if (transition.trigger.empty() || !controller->state(transition.to) ||
                (!transition.from.empty() && !controller->state(transition.from))) {
                why = "a transition on '" + excerpt(transition.trigger, 60) + "' names no state it can go to";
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
    entered_ = true;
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
    // A state's clip and its time move on every frame, looping or not.
    engine().requestFrame();
    if (state_.empty()) enter(controller->defaultState);
    const auto* now = controller->state(state_);
    bool whole = now && !now->loop && !now->interruptible;
    // Triggers set since the last update: the first that leads somewhere moves the state,
    // unless the state plays whole.
    if (!whole) takeTriggers();
    double before = time_;
    time_ += engine().time().deltaTime();
    const auto* s = controller->state(state_);
    if (!s) return;
    raiseEvents(*s, before, time_);
    entered_ = false;
    if (!s->loop && time_ >= s->length) {
        if (whole && takeTriggers()) return;
        return enter(s->next.empty() ? controller->defaultState : s->next);
    }
    // A looping state's time is kept within its turn, so that it keeps its precision
    // however long the state plays.
    if (s->loop && s->length > 0 && time_ >= s->length) time_ = std::fmod(time_, static_cast<double>(s->length));
}

void Animator::raiseEvents(const AnimatorController::State& state, double from, double to) {
    if (state.events.empty()) return;
    // A looping state's events come again each turn: the times are taken within the turn.
    // Turns are counted, not added up, so that a turn too short for the clock's precision
    // still ends; a state that turns faster than the frames raises no more than a bounded
    // number of events in one update, the first ones due, and the rest of that update's
    // turns are not heard (nor are turns past that many in one update).
    bool loops = state.loop && state.length > 0;
    double length = state.length;
    double firstTurn = loops ? std::floor(from / length) : 0;
    double lastTurn = loops ? std::floor(to / length) : 0;
    std::vector<std::string> due;
    bool cut = false;
    std::size_t turns = 0;
    for (double turn = firstTurn; turn <= lastTurn && !cut; turn = firstTurn + static_cast<double>(turns)) {
        if ((cut = turns++ == limits::kAnimationEventsPerUpdate)) break;
        for (const auto& e : state.events) {
            double at = turn * length + e.time;
            if (!((at > from || (entered_ && at == from)) && at <= to)) continue;
            if ((cut = due.size() == limits::kAnimationEventsPerUpdate)) break;
            due.push_back(e.name);
        }
    }
    if (cut)
        engine().log().writeUnlessRepeated("animator '" + gameObject().name() + "'", LogLevel::Warning,
                                           "animator '" + gameObject().name() + "': the state '" + excerpt(state.name, 60) +
                                               "' turns faster than its events can be raised; " +
                                               std::to_string(limits::kAnimationEventsPerUpdate) + " are raised in an update at most");
    // A handler may set a trigger or change the state: the names are taken first.
    for (const auto& name : due) animationEvent.emit(name);
}

}  // namespace engine
