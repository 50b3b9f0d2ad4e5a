/*
 * Reads a text script, one action to a line, and plays it against an engine frame by frame. parse
 * splits a line into words, finds the parser for its verb and keeps the Action it returns, so
 * mistakes in the wording show before anything runs. tick steps the current action: Waiting ends
 * the tick, Done goes straight on to the next line, Failed stops the script. Actions work through
 * the engine's input, dialogs and trace. Lines that wait for an event share one EventHistory,
 * which learns the wanted names during parsing and starts listening on a tick.
 */
#include "engine/headless/ScriptRunner.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <set>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/Layers.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"
#include "engine/world/Camera.h"

namespace engine {

// Keeps the events whose names the script waits for, from the runner's first tick on. An
// "until event" line looks through what is kept and takes away everything up to and with
// the event it finds, so the next such line waits for a later event.
struct ScriptRunner::EventHistory : std::enable_shared_from_this<EventHistory> {
    // Bounds the memory of a long run; beyond it the oldest events are dropped first.
    static constexpr std::size_t kMostKept = 10000;

    // Filled by parseUntilEvent while the script is read; events with other names are not kept.
    std::set<std::string> wanted;
    // Oldest first, which take relies on when it drops everything before its match.
    std::deque<nlohmann::ordered_json> kept;
    bool listening = false;

    void listenTo(Engine& engine) {
        // tick calls this each time, but one listener is enough, and a script that waits for no
        // event needs none.
        if (listening || wanted.empty()) return;
        listening = true;
        // The listener holds a shared pointer to the history, so the history lives as long as the
        // listener does, even if the runner is gone by then. This needs the history to be owned by
        // a shared_ptr, as the constructor makes it.
        engine.trace().listen([self = shared_from_this()](const nlohmann::ordered_json& line) { self->hear(line); });
    }

    void hear(const nlohmann::ordered_json& line) {
        if (!wanted.count(line.value("event", std::string()))) return;
        kept.push_back(line);
        if (kept.size() > kMostKept) kept.pop_front();
    }

    static bool fieldIs(const nlohmann::ordered_json& line, const std::string& key, const std::string& value) {
        if (!line.contains(key)) return false;
        const auto& field = line[key];
        // A script has only text to compare with: a string field is compared without its quotes,
        // anything else by its JSON form, so 3 matches "3" and true matches "true".
        return field.is_string() ? field.get<std::string>() == value : field.dump() == value;
    }

    // True when a kept event has the name and all the given fields; with no fields the name is
    // enough. With A, B, A kept, taking A leaves B, A, and taking A again leaves nothing. Without
    // a match nothing is removed.
    bool take(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields) {
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (kept[i].value("event", std::string()) != name) continue;
            bool all = true;
            for (const auto& [key, value] : fields) all = all && fieldIs(kept[i], key, value);
            if (!all) continue;
            kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return true;
        }
        return false;
    }

    // For the message of a wait that timed out: the newest event of that name, whose fields may be
    // just what did not match.
    std::string lastOf(const std::string& name) const {
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            if (it->value("event", std::string()) == name) return "last was " + excerpt(it->dump(), 200);
        return "none since the last match";
    }
};

namespace {
using Outcome = ScriptRunner::Outcome;
using Status = ScriptRunner::Status;

Outcome done() { return {Status::Done, {}}; }
Outcome waiting() { return {Status::Waiting, {}}; }
Outcome failed(std::string message) { return {Status::Failed, std::move(message)}; }

// A number of seconds or frames: finite, not negative, and within the longest wait, so
// that a script cannot wait for ever.
bool parseNumber(std::string_view text, double& value, double most) {
    if (text.empty()) return false;
    // from_chars takes no leading blank or plus sign and does not depend on the locale.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All of the text has to be used, so "5x" is refused. from_chars also reads "inf" and "nan",
    // which isfinite turns away.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value >= 0 && value <= most;
}

bool parseSeconds(std::string_view text, double& value) { return parseNumber(text, value, ScriptRunner::kLongestWait); }

// A word of the script inside a message: a few hundred characters at most.
std::string scriptWord(std::string_view word) { return excerpt(word, 100); }

// Lets the given number of ticks pass. "wait 2" answers Waiting on two ticks and Done on the
// third, and the next line starts within that third tick; "wait 0" is done at once.
class WaitFrames : public ScriptRunner::Action {
public:
    explicit WaitFrames(long frames) : left_(frames) {}
    Outcome step(Engine&) override { return left_-- > 0 ? waiting() : done(); }

private:
    long left_;
};

// Waits by the engine's frame time, counted from the action's first step and not from when the
// script was read.
class WaitTime : public ScriptRunner::Action {
public:
    explicit WaitTime(double seconds) : seconds_(seconds) {}
    Outcome step(Engine& engine) override {
        double now = engine.time().time();
        if (start_ < 0) start_ = now;
        // The small allowance covers rounding in a time that is summed from steps: ten steps of
        // 0.1 add up to slightly less than 1, which would cost one more frame.
        return now - start_ + 1e-9 >= seconds_ ? done() : waiting();
    }

private:
    double seconds_;
    // Below zero means that the wait has not begun.
    double start_ = -1;
};

// Waits for a condition, failing once the timeout (in frame time) has passed.
class Until : public ScriptRunner::Action {
public:
    Until(std::string what, double timeout, std::function<bool(Engine&)> holds, std::function<std::string(Engine&)> describe)
        : what_(std::move(what)), timeout_(timeout), holds_(std::move(holds)), describe_(std::move(describe)) {}

    Outcome step(Engine& engine) override {
        // Looked at before the timeout, so a condition that comes true on the very frame the time
        // runs out still counts. For events this call also takes the match out of the history, so
        // it must not be made again after it has held.
        if (holds_(engine)) return done();
        double now = engine.time().time();
        if (start_ < 0) start_ = now;
        if (now - start_ > timeout_) {
            std::ostringstream message;
            // describe_ is asked only now, so the message tells the state at the moment of
            // failing.
            message << "until " << what_ << ": not reached after " << timeout_ << " s (" << describe_(engine) << ")";
            return failed(message.str());
        }
        return waiting();
    }

private:
    std::string what_;
    double timeout_;
    std::function<bool(Engine&)> holds_;
    std::function<std::string(Engine&)> describe_;
    double start_ = -1;
};

// Runs a function as a whole action. The functions given to it here return done or failed, so each
// is called once and the following line can run in the same tick.
class Once : public ScriptRunner::Action {
public:
    explicit Once(std::function<Outcome(Engine&)> act) : act_(std::move(act)) {}
    Outcome step(Engine& engine) override { return act_(engine); }

private:
    std::function<Outcome(Engine&)> act_;
};

// Reads "[timeout S]" from the words at `at`; false on anything else.
bool readTimeout(const std::vector<std::string>& words, std::size_t at, double& timeout, std::string& error) {
    // Set first, so that a line without the words gets the default.
    timeout = ScriptRunner::kDefaultTimeout;
    if (words.size() == at) return true;
    // Exactly two words may be left. The number stands without a unit: "timeout 5" is read,
    // "timeout 5s" is not, since parseSeconds wants nothing after the digits.
    if (words.size() == at + 2 && words[at] == "timeout" && parseSeconds(words[at + 1], timeout)) return true;
    error = "expected 'timeout SECONDS' at the end, at most " + std::to_string(static_cast<long>(ScriptRunner::kLongestWait)) + " seconds";
    return false;
}

// Tells a failure message which dialog is on top and which buttons it has, so a wrong caption in a
// script can be seen at once.
std::string dialogState(Engine& engine) {
    NativeDialog* top = engine.dialogs().top();
    if (!top) return "no dialog showing";
    std::string captions;
    for (const auto& c : top->captions()) captions += (captions.empty() ? "" : ", ") + ("\"" + c + "\"");
    return "dialog \"" + top->title() + "\" with buttons " + captions;
}

std::unique_ptr<ScriptRunner::Action> parseWait(const std::vector<std::string>& words, std::string& error) {
    if (words.size() == 1) {
        std::string_view w = words[0];
        double value = 0;
        // The ending decides the unit: "2s" is two seconds and "2" is two frames.
        if (w.size() > 1 && w.back() == 's' && parseSeconds(w.substr(0, w.size() - 1), value)) return std::make_unique<WaitTime>(value);
        // Frames have to be whole, so "1.5" is refused where "1.5s" is read.
        if (parseNumber(w, value, ScriptRunner::kMostFrames) && value == std::floor(value))
            return std::make_unique<WaitFrames>(static_cast<long>(value));
    }
    error = "expected 'wait FRAMES' or 'wait SECONDSs', at most a day";
    return nullptr;
}

// "event NAME [KEY=VALUE ...] [timeout S]": the pairs up to "timeout", then the timeout.
std::unique_ptr<ScriptRunner::Action> parseUntilEvent(const std::vector<std::string>& words, std::string& error,
                                                      const std::shared_ptr<ScriptRunner::EventHistory>& history) {
    std::vector<std::pair<std::string, std::string>> fields;
    // The words before this are "event" and the name.
    std::size_t at = 2;
    // The whole word is compared, so "timeout=5" is still a pair to look for in the event.
    for (; at < words.size() && words[at] != "timeout"; ++at) {
        // The first equals sign splits the pair: "a=b=c" looks for "b=c" in field a. An empty key
        // is refused, while an empty value is allowed.
        auto equals = words[at].find('=');
        if (equals == std::string::npos || equals == 0) {
            error = "expected KEY=VALUE, not '" + scriptWord(words[at]) + "'";
            return nullptr;
        }
        fields.emplace_back(words[at].substr(0, equals), words[at].substr(equals + 1));
    }
    double timeout = 0;
    if (!readTimeout(words, at, timeout, error)) return nullptr;
    std::string name = words[1];
    // Noted while parsing, not when the line is reached, so an event that came during an earlier
    // line is already kept and can satisfy this one.
    history->wanted.insert(name);
    std::string what = "event " + name;
    for (const auto& [key, value] : fields) what += " " + key + "=" + value;
    // Both functions share the history with the listener and hold copies of the name and fields,
    // as the words are gone by the time they run.
    return std::make_unique<Until>(
        scriptWord(what), timeout, [history, name, fields](Engine&) { return history->take(name, fields); },
        [history, name](Engine&) { return history->lastOf(name); });
}

std::unique_ptr<ScriptRunner::Action> parseUntil(const std::vector<std::string>& words, std::string& error,
                                                 const std::shared_ptr<ScriptRunner::EventHistory>& history) {
    double timeout = 0;
    // A bare "until event" without a name falls through to the error at the end.
    if (words.size() >= 2 && words[0] == "event") return parseUntilEvent(words, error, history);
    if (words.size() >= 2 && words[0] == "scene") {
        if (!readTimeout(words, 2, timeout, error)) return nullptr;
        std::string name = words[1];
        return std::make_unique<Until>(
            "scene " + name, timeout, [name](Engine& e) { return e.scenes().activeSceneName() == name; },
            [](Engine& e) { return "active scene is '" + e.scenes().activeSceneName() + "'"; });
    }
    if (!words.empty() && words[0] == "dialog") {
        if (!readTimeout(words, 1, timeout, error)) return nullptr;
        // Any dialog will do; a particular one is told apart by the "dialog press" that follows.
        return std::make_unique<Until>(
            "dialog", timeout, [](Engine& e) { return e.dialogs().anyShowing(); }, dialogState);
    }
    error = "expected 'until scene NAME [timeout S]', 'until dialog [timeout S]' or 'until event NAME [KEY=VALUE ...] [timeout S]'";
    return nullptr;
}

std::unique_ptr<ScriptRunner::Action> parseKey(const std::vector<std::string>& words, std::string& error) {
    if (words.size() == 1 && words[0] == "back")
        return std::make_unique<Once>([](Engine& e) {
            // The back key reaches the engine as Escape. It is only queued here, so a line that
            // depends on its effect should wait first.
            e.input().queueKeyPress(Key::Escape);
            return done();
        });
    error = "expected 'key back'";
    return nullptr;
}

std::unique_ptr<ScriptRunner::Action> parseDialog(const std::vector<std::string>& words, std::string& error) {
    if (words.size() == 2 && words[0] == "press") {
        // Copied for the function, which runs long after the words are gone. A caption with blanks
        // is one word only if the script quotes it.
        std::string caption = words[1];
        return std::make_unique<Once>([caption](Engine& e) {
            // The button has to be there now: a missing one fails the script at once, so a script
            // that expects a dialog puts "until dialog" before this.
            if (e.dialogs().press(caption)) return done();
            return failed("dialog press \"" + scriptWord(caption) + "\": no such button (" + dialogState(e) + ")");
        });
    }
    if (words.size() == 1 && words[0] == "dismiss")
        return std::make_unique<Once>(
            [](Engine& e) { return e.dialogs().dismiss() ? done() : failed("dialog dismiss: no dialog showing"); });
    error = "expected 'dialog press \"CAPTION\"' or 'dialog dismiss'";
    return nullptr;
}

// The first active element under a canvas whose path ends with the given names.
GameObject* findElement(Engine& engine, const std::string& path) {
    std::vector<std::string> parts;
    std::string rest = path;
    // Cuts the path at its slashes: "Panel/OK" becomes "Panel" and "OK", and the last part is the
    // element's own name.
    for (auto slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/')) {
        parts.push_back(rest.substr(0, slash));
        rest = rest.substr(slash + 1);
    }
    parts.push_back(rest);
    GameObject* found = nullptr;
    engine.forEachActiveObject([&](GameObject& object) {
        const GameObject* at = &object;
        for (auto it = parts.rbegin(); it != parts.rend() && at; ++it, at = at->parent())
            if (at->name() != *it) return false;
        // Keeps objects of the world out, even when they have the name.
        if (!UiLayout::canvasOf(object)) return false;
        found = &object;
        return true;
    });
    return found;
}

// Presses the element's centre on one frame and lets go on the next, through the input;
// the next action comes a frame after that.
class Tap : public ScriptRunner::Action {
public:
    explicit Tap(std::string path) : path_(std::move(path)) {}
    Outcome step(Engine& engine) override {
        // down_ stays true after the release, so up_ has to be looked at first. The three steps
        // are press, release and done.
        if (up_) return done();
        if (down_) {
            engine.input().queuePointer(PointerAction::Up, at_);
            up_ = true;
            return waiting();
        }
        // Looked up once, on the first step, without waiting: an element that appears later needs
        // an "until" line before the tap.
        GameObject* element = findElement(engine, path_);
        auto rect = element ? UiLayout::screenRect(*element, engine.screen()) : std::nullopt;
        if (!rect) return failed("tap " + scriptWord(path_) + ": no active element with that name");
        // Kept for the release, so that press and release fall on the same point even if the
        // element moves in between.
        at_ = rect->center();
        engine.input().queuePointer(PointerAction::Down, at_);
        down_ = true;
        return waiting();
    }

private:
    std::string path_;
    Vec2 at_;
    bool down_ = false;
    bool up_ = false;
};

std::unique_ptr<ScriptRunner::Action> parseTap(const std::vector<std::string>& words, std::string& error) {
    if (words.size() == 1 && !words[0].empty()) return std::make_unique<Tap>(words[0]);
    error = "expected 'tap NAME' or 'tap PARENT/NAME'";
    return nullptr;
}

// The screen rectangle of the first collider on an object tagged "Drop_Area", through the
// main camera; nothing when there is no such collider or camera.
std::optional<Rect> dropAreaOnScreen(Engine& engine) {
    Camera* camera = Camera::main(engine);
    if (!camera) return std::nullopt;
    // worldToScreenPoint is given the screen's size to turn the camera's view into pixels.
    Vec2 screenSize{static_cast<float>(engine.screen().width()), static_cast<float>(engine.screen().height())};
    for (GameObject* area : engine.findAllWithTag("Drop_Area"))
        if (auto* collider = area->getComponent<BoxCollider2D>(); collider && collider->isActiveAndEnabled()) {
            BoxCollider2D::Bounds b = collider->worldBounds();
            Vec3 low = camera->worldToScreenPoint({b.min.x, b.min.y, b.z}, screenSize);
            Vec3 high = camera->worldToScreenPoint({b.max.x, b.max.y, b.z}, screenSize);
            // The projected corners may come out in either order, for example under a turned
            // camera, so the smaller one is the origin and the size is made positive.
            return Rect{std::min(low.x, high.x), std::min(low.y, high.y), std::fabs(high.x - low.x), std::fabs(high.y - low.y)};
        }
    return std::nullopt;
}

// A quick drag through the input: down on the drop area, a few moves, up; the finger
// travels half the area's width (or height) in the direction, through its centre.
class Swipe : public ScriptRunner::Action {
public:
    // The whole swipe takes six frames of input: one down, four moves and one up.
    static constexpr int kMoves = 4;
    Swipe(std::string name, Vec2 direction) : name_(std::move(name)), direction_(direction) {}

    Outcome step(Engine& engine) override {
        // The area is measured once, on the first step, and the path stays fixed even if the area
        // or the camera moves afterwards.
        if (frame_ < 0) {
            auto area = dropAreaOnScreen(engine);
            if (!area) return failed("swipe " + name_ + ": no active collider tagged Drop_Area seen by a main camera");
            // A quarter of the size to either side of the centre: on an area 400 pixels wide the
            // finger goes from 100 left of the centre to 100 right of it, 200 in all. With the
            // default swipeThreshold of 100 in Gestures, the area must be at least 200 pixels
            // across to give a swipe.
            Vec2 half{direction_.x * area->width / 4, direction_.y * area->height / 4};
            from_ = area->center() - half;
            to_ = area->center() + half;
            engine.input().queuePointer(PointerAction::Down, from_);
        } else if (frame_ < kMoves) {
            // The shares are 0.25, 0.5, 0.75 and 1, so the last move already reaches to_ and the
            // release adds no movement.
            float share = static_cast<float>(frame_ + 1) / kMoves;
            engine.input().queuePointer(PointerAction::Move, from_ + (to_ - from_) * share);
        } else if (frame_ == kMoves) {
            engine.input().queuePointer(PointerAction::Up, to_);
        } else {
            return done();
        }
        ++frame_;
        return waiting();
    }

private:
    std::string name_;
    Vec2 direction_;
    Vec2 from_, to_;
    // -1 is the press, 0 to 3 are the moves, 4 is the release and 5 ends the action.
    int frame_ = -1;
};

std::unique_ptr<ScriptRunner::Action> parseSwipe(const std::vector<std::string>& words, std::string& error) {
    // Up is positive because the engine's screen pixels count from the bottom.
    static const std::map<std::string, Vec2> kDirections{{"left", {-1, 0}}, {"right", {1, 0}}, {"up", {0, 1}}, {"down", {0, -1}}};
    if (words.size() == 1)
        if (auto it = kDirections.find(words[0]); it != kDirections.end()) return std::make_unique<Swipe>(it->first, it->second);
    error = "expected 'swipe left', 'swipe right', 'swipe up' or 'swipe down'";
    return nullptr;
}

// A point of the screen as a script gives it, "X,Y" in pixels from the top left (as a
// screenshot reads), into the engine's pixels from the bottom left.
bool parsePoint(const std::string& word, Vec2& out) {
    auto comma = word.find(',');
    double x = 0, y = 0;
    // parseNumber refuses minus signs and blanks, so both numbers are at least 0 and stand
    // directly beside the comma.
    if (comma == std::string::npos || !parseNumber(std::string_view(word).substr(0, comma), x, 1e5) ||
        !parseNumber(std::string_view(word).substr(comma + 1), y, 1e5))
        return false;
    // Still counted from the top: the screen's height is not known while parsing, so fromTop turns
    // the point over when the action runs.
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// On a screen 1280 high, a y of 100 from the top becomes 1180 from the bottom.
Vec2 fromTop(Engine& engine, Vec2 p) { return {p.x, static_cast<float>(engine.screen().height()) - p.y}; }

bool parseFrames(const std::vector<std::string>& words, std::size_t at, int& frames) {
    // A missing word is no mistake; the caller's default stays in frames.
    if (words.size() <= at) return true;
    double value = 0;
    // At least one frame, because Drag and Pinch divide by this number.
    if (!parseNumber(words[at], value, 600) || value < 1 || value != std::floor(value)) return false;
    frames = static_cast<int>(value);
    return true;
}

// One finger down at a point, moved in even steps over the frames to another, and up there.
class Drag : public ScriptRunner::Action {
public:
    Drag(Vec2 from, Vec2 to, int frames) : from_(from), to_(to), frames_(frames) {}
    Outcome step(Engine& engine) override {
        Input& input = engine.input();
        // With 10 frames, -1 is the press, 0 to 9 are moves with shares from 0.1 to 1, 10 is the
        // release and 11 ends the action. The last move is already at the end point.
        if (frame_ < 0) input.queuePointer(PointerAction::Down, fromTop(engine, from_));
        else if (frame_ < frames_)
            input.queuePointer(PointerAction::Move,
                               fromTop(engine, from_ + (to_ - from_) * (static_cast<float>(frame_ + 1) / static_cast<float>(frames_))));
        else if (frame_ == frames_) input.queuePointer(PointerAction::Up, fromTop(engine, to_));
        else return done();
        ++frame_;
        return waiting();
    }

private:
    Vec2 from_, to_;
    int frames_;
    int frame_ = -1;
};

std::unique_ptr<ScriptRunner::Action> parseDrag(const std::vector<std::string>& words, std::string& error) {
    Vec2 from, to;
    int frames = 10;
    // Both points must be read before the frames; any other number of words is an error.
    if ((words.size() == 2 || words.size() == 3) && parsePoint(words[0], from) && parsePoint(words[1], to) && parseFrames(words, 2, frames))
        return std::make_unique<Drag>(from, to, frames);
    error = "expected 'drag FROM_X,FROM_Y TO_X,TO_Y [FRAMES]' (pixels from the top left; 1 to 600 frames)";
    return nullptr;
}

// Two fingers, either side of a centre, moved apart (a factor above 1) or together.
class Pinch : public ScriptRunner::Action {
public:
    // Each finger's distance from the centre in pixels, so the two start 200 apart.
    static constexpr float kStartSpread = 100;
    Pinch(Vec2 centre, float factor, int frames) : centre_(centre), factor_(factor), frames_(frames) {}
    Outcome step(Engine& engine) override {
        Input& input = engine.input();
        // Finger 0 is on the left of the centre and finger 1 on the right, at the same height.
        auto place = [&](float spread, int finger) { return fromTop(engine, centre_ + Vec2{finger ? spread : -spread, 0}); };
        if (frame_ > frames_) return done();
        // The press comes at -1, the moves from 0 to frames_ - 1 and the release at frames_.
        PointerAction action = frame_ < 0 ? PointerAction::Down : frame_ == frames_ ? PointerAction::Up : PointerAction::Move;
        // On the release the plain share would be past 1, such as 1.1 with 10 frames; the limit
        // lets the fingers go up where the last move left them.
        float share = frame_ < 0 ? 0 : std::min(1.0f, static_cast<float>(frame_ + 1) / static_cast<float>(frames_));
        // With a factor of 2 the spread goes from 100 through 150 at half the way to 200; with 0.5
        // it shrinks to 50.
        float spread = kStartSpread * (1 + (factor_ - 1) * share);
        // The first finger goes in as the pointer and the second as finger 1, both in the same
        // step so that they move together.
        input.queuePointer(action, place(spread, 0));
        input.queueFinger(1, action, place(spread, 1));
        ++frame_;
        return waiting();
    }

private:
    Vec2 centre_;
    float factor_;
    int frames_;
    int frame_ = -1;
};

std::unique_ptr<ScriptRunner::Action> parsePinch(const std::vector<std::string>& words, std::string& error) {
    Vec2 centre;
    double factor = 0;
    int frames = 10;
    // parseNumber sets the upper limit of 20; the lower one keeps the fingers from meeting in one
    // point.
    if ((words.size() == 2 || words.size() == 3) && parsePoint(words[0], centre) && parseNumber(words[1], factor, 20) && factor >= 0.05 &&
        parseFrames(words, 2, frames))
        return std::make_unique<Pinch>(centre, static_cast<float>(factor), frames);
    error = "expected 'pinch CENTER_X,CENTER_Y FACTOR [FRAMES]' (pixels from the top left; a factor from 0.05 to 20, above 1 apart)";
    return nullptr;
}

// A rectangle of the engine's screen pixels (from the bottom left) as a screenshot reads
// it: [x, y, width, height] from the top left.
nlohmann::ordered_json fromTopLeft(const Rect& r, int screenHeight) {
    // The top edge lies at y + height from the bottom: on a screen 1280 high, a rectangle with y
    // 100 and height 50 gets a y of 1130.
    return {r.x, static_cast<float>(screenHeight) - r.y - r.height, r.width, r.height};
}

// What a text element shows: its words without the rich-text marks.
std::string visibleText(const Text& text) {
    std::string shown = text.text;
    if (!text.richText) return shown;
    // Each mark is searched for again after an erase until none is left. These two are the marks
    // taken out; others stay in the text.
    for (const char* mark : {"<b>", "</b>"})
        for (auto at = shown.find(mark); at != std::string::npos; at = shown.find(mark)) shown.erase(at, std::string(mark).size());
    return shown;
}

// The world's colliders that a press can reach, as the main camera shows them.
void addColliders(Engine& engine, nlohmann::ordered_json& elements) {
    Camera* camera = Camera::main(engine);
    // Without a main camera there is no place on the screen to give, so the layout simply has no
    // colliders.
    if (!camera) return;
    Vec2 size{static_cast<float>(engine.screen().width()), static_cast<float>(engine.screen().height())};
    engine.forEachActiveObject([&](GameObject& object) {
        auto* collider = object.getComponent<BoxCollider2D>();
        // The layer must be among those a raycast looks at by default, which is why each entry
        // below can be called tappable.
        if (!collider || !collider->isActiveAndEnabled() || !(Layers::maskOf(object.layer()) & Layers::defaultRaycastMask())) return false;
        BoxCollider2D::Bounds b = collider->worldBounds();
        Vec3 low = camera->worldToScreenPoint({b.min.x, b.min.y, b.z}, size);
        Vec3 high = camera->worldToScreenPoint({b.max.x, b.max.y, b.z}, size);
        Rect r{std::min(low.x, high.x), std::min(low.y, high.y), std::fabs(high.x - low.x), std::fabs(high.y - low.y)};
        // The same fields as an entry of the interface, so a reader of the trace can treat both
        // alike.
        elements.push_back({{"path", object.path()}, {"rect", fromTopLeft(r, engine.screen().height())}, {"tappable", true}, {"text", ""}});
        return false;
    });
}

// Every drawn element of the interface, in the order it is drawn, as far as its masks show
// it: a button that takes presses now is tappable.
void addInterface(Engine& engine, nlohmann::ordered_json& elements) {
    for (GameObject* element : UiLayout::drawOrder(engine)) {
        auto* graphic = element->getComponent<Graphic>();
        auto* button = element->getComponent<Button>();
        // Progress bars, toggles and buttons count as drawn even without an active Graphic on the
        // same object.
        bool drawn =
            (graphic && graphic->isActiveAndEnabled()) || element->getComponent<ProgressBar>() || element->getComponent<Toggle>() || button;
        auto rect = drawn ? UiLayout::visibleRect(*element, engine.screen()) : std::nullopt;
        // Also passes over an element with nothing left to see, for which visibleRect gives no
        // rectangle.
        if (!rect) continue;
        // A button is reported as tappable only if a Graphic on the same object is active and lets
        // presses hit it.
        bool takesPresses = graphic && graphic->isActiveAndEnabled() && graphic->raycastTarget;
        bool tappable = button && button->isActiveAndEnabled() && button->interactable && takesPresses;
        auto* text = element->getComponent<Text>();
        std::string shown = text && text->isActiveAndEnabled() ? visibleText(*text) : std::string();
        elements.push_back(
            {{"path", element->path()}, {"rect", fromTopLeft(*rect, engine.screen().height())}, {"tappable", tappable}, {"text", shown}});
    }
}

// "trace layout": the screen's size and every element drawn on it, world colliders first.
Outcome traceLayout(Engine& e) {
    // Made an array explicitly, so that an empty screen gives an empty list and not null.
    nlohmann::ordered_json elements = nlohmann::ordered_json::array();
    addColliders(e, elements);
    addInterface(e, elements);
    e.trace().emit("layout", {{"screen", {e.screen().width(), e.screen().height()}}, {"elements", elements}});
    return done();
}

// "trace transform PATH": the object's local turn, scale and, for a camera, its field of
// view, into the trace; "trace layout": where everything drawn is.
std::unique_ptr<ScriptRunner::Action> parseTrace(const std::vector<std::string>& words, std::string& error) {
    if (words.size() == 1 && words[0] == "layout") return std::make_unique<Once>(traceLayout);
    if (words.size() != 2 || words[0] != "transform") {
        error = "expected 'trace transform PATH' or 'trace layout'";
        return nullptr;
    }
    std::string path = words[1];
    return std::make_unique<Once>([path](Engine& e) {
        // Looked up when the line runs; a missing object fails the script instead of waiting for
        // it.
        GameObject* object = e.find(path);
        if (!object) return failed("trace transform " + scriptWord(path) + ": no active object with that name");
        Vec3 euler = object->transform().localEulerAngles();
        Vec3 scale = object->transform().localScale();
        nlohmann::ordered_json fields{{"path", path}, {"euler", {euler.x, euler.y, euler.z}}, {"scale", {scale.x, scale.y, scale.z}}};
        // Present for cameras only, so a reader of the trace must allow for its absence.
        if (auto* camera = object->getComponent<Camera>()) fields["fov"] = camera->fieldOfView;
        e.trace().emit("transform", fields);
        return done();
    });
}

std::unique_ptr<ScriptRunner::Action> parseQuit(const std::vector<std::string>& words, std::string& error) {
    if (!words.empty()) {
        error = "'quit' takes no words";
        return nullptr;
    }
    return std::make_unique<Once>([](Engine& e) {
        e.quit();
        return done();
    });
}
}  // namespace

ScriptRunner::ScriptRunner() : history_(std::make_shared<EventHistory>()) {
    addAction("wait", parseWait);
    // The function holds its own reference to the history, the same one that tick connects to the
    // trace.
    addAction("until", [history = history_](const std::vector<std::string>& words, std::string& error) {
        return parseUntil(words, error, history);
    });
    addAction("key", parseKey);
    addAction("dialog", parseDialog);
    addAction("tap", parseTap);
    addAction("swipe", parseSwipe);
    addAction("drag", parseDrag);
    addAction("pinch", parsePinch);
    addAction("trace", parseTrace);
    addAction("quit", parseQuit);
}

// Giving a verb that exists replaces its parser. A verb has to be added before the script that
// uses it is parsed, as parse looks verbs up at once.
void ScriptRunner::addAction(std::string verb, Parser parser) { parsers_[std::move(verb)] = std::move(parser); }

bool ScriptRunner::loadFile(const std::string& path, std::string& error) {
    std::error_code ignored;
    // Opening a folder as a stream can succeed on Linux and then read nothing, which would pass
    // for an empty script. The error code keeps this check from throwing; a missing path goes on
    // to the stream's own check.
    if (std::filesystem::is_directory(path, ignored)) {
        error = "the script '" + scriptWord(path) + "' is a folder";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the script '" + scriptWord(path) + "'";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), error);
}

// Splits at blanks, with quotes around words that contain some: dialog press "Not now" gives three
// words. A quote opens a word only at its start; inside a plain word it is an ordinary character.
bool ScriptRunner::splitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        // The carriage return counts as blank, so files with Windows line ends read the same.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash takes the next character as it is, which allows a quote or a
                // backslash inside a quoted word; it makes no line breaks or tabs.
                if (c == '\\' && i < line.size()) c = line[i++];
                word += c;
            }
            if (!closed) {
                error = "a quoted word is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        // An empty pair of quotes also gives a word, an empty one.
        words.push_back(std::move(word));
    }
    return true;
}

bool ScriptRunner::parse(std::string_view text, std::string& error) {
    int number = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line break; text is then emptied, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank lines and comments are skipped, so the numbers in messages are
        // those of the file.
        ++number;

        std::vector<std::string> words;
        std::string why;
        if (!splitWords(line, words, why)) {
            error = "script line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (words.empty() || words[0].front() == '#') continue;
        auto parser = parsers_.find(words[0]);
        if (parser == parsers_.end()) {
            error = "script line " + std::to_string(number) + ": unknown action '" + scriptWord(words[0]) + "'";
            return false;
        }
        // The parser gets the words after the verb, so its words[0] is the first argument.
        std::vector<std::string> rest(words.begin() + 1, words.end());
        auto action = parser->second(rest, why);
        if (!action) {
            error = "script line " + std::to_string(number) + ": " + why;
            return false;
        }
        // Added at the end, so a second script parsed into the same runner plays after the first.
        actions_.push_back({number, excerpt(line), std::move(action)});
    }
    return true;
}

void ScriptRunner::tick(Engine& engine) {
    // Before any step, so that events caused by this tick's actions are heard as well.
    history_->listenTo(engine);
    // Actions that finish at once run one after another within a tick: "key back" and the line
    // after it share a frame unless a wait stands between them.
    while (!failed() && !finished()) {
        Line& line = actions_[next_];
        Outcome outcome = line.action->step(engine);
        // next_ stays where it is, so the next tick steps the same action again.
        if (outcome.status == Status::Waiting) return;
        if (outcome.status == Status::Failed) {
            // next_ stays on the failed line, and the message names that line by its number in the
            // script.
            failure_ = "script line " + std::to_string(line.number) + ": " + outcome.message;
            engine.log().error(failure_);
            return;
        }
        ++next_;
    }
}

}  // namespace engine
