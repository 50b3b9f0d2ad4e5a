#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace engine {

class AnimationPlayer;

// The states an animator moves between: each plays one of a model's animation clips for a
// length, looping or not (a state that does not loop goes on to its next state, or the
// default one, at its end), and raises its named events at their moments; triggers move it
// from a state (or from any) to another.
struct AnimatorController {
    struct Event {
        float time = 0;  // seconds into the state
        std::string name;
    };
    struct State {
        std::string name;
        std::string clip;
        float length = 1;
        bool loop = true;
        std::string next;  // where a state that does not loop goes at its end; empty: the default
        // False: a state that does not loop plays whole; the triggers set meanwhile wait for
        // its end and are taken from it then (before `next`).
        bool interruptible = true;
        std::vector<Event> events;
    };
    struct Transition {
        std::string from;  // empty: from any state
        std::string trigger;
        std::string to;
    };
    std::vector<State> states;
    std::string defaultState;
    std::vector<Transition> transitions;

    // The clips of its states, each once.
    std::vector<std::string> clips() const;
    const State* state(const std::string& name) const;
    // From JSON: {"default": NAME, "states": [{"name", "clip", "length", "loop", "next",
    // "interruptible", "events": [{"time", "name"}]}],
    // "transitions": [{"from", "trigger", "to"}]}; null, with the reason, when it does not hold
    // together (no states, a transition or default naming no state).
    [[nodiscard]] static std::shared_ptr<const AnimatorController> parse(const nlohmann::json& json, std::string& why);
};

// Moves through a controller's states: a trigger set now takes effect at its next update
// (at the end of a state that plays whole);
// the clip of each state it enters plays on the object's animation player, when it has one.
// A state's events are raised as its time passes them (each turn of a looping state), a
// bounded number of them in one update.
class Animator : public Component {
public:
    std::shared_ptr<const AnimatorController> controller;
    Signal<const std::string&> animationEvent;

    void SetTrigger(const std::string& name);
    // Layer 0: the length of the state it is in (0 without one), and how many clips play.
    float currentStateLength(int layer = 0) const;
    int playingClipCount(int layer = 0) const;
    const std::string& currentState() const { return state_; }
    std::vector<std::string> clips() const { return controller ? controller->clips() : std::vector<std::string>{}; }

protected:
    void start() override;
    void update() override;

private:
    const AnimatorController::State* stateNow() const;
    // Takes the triggers set so far: the first that leads somewhere from the state moves it
    // there; true when one did.
    bool takeTriggers();
    void enter(const std::string& name);
    void raiseEvents(const AnimatorController::State& state, double from, double to);
    std::string state_;
    double time_ = 0;
    bool entered_ = false;  // no update has passed since the state was entered
    std::vector<std::string> triggers_;
};

}  // namespace engine
