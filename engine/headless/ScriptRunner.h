#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Forward.h"

namespace engine {

// Plays a script of user actions against a running engine, one action a line:
//   wait N | wait 1.5s | until scene NAME [timeout S] | until dialog [timeout S]
//   until event NAME [KEY=VALUE ...] [timeout S] | key back | dialog press "CAPTION" |
//   dialog dismiss | tap NAME | tap PARENT/NAME | swipe left|right|up|down |
//   drag X,Y X,Y [FRAMES] | pinch X,Y FACTOR [FRAMES] (pixels from the top left) |
//   trace transform PATH | trace layout | quit
// "until event" compares each field as the trace writes it (numbers and texts alike); a
// pair with spaces is quoted whole ("name=두 단어"). Blank lines and lines starting with # are skipped. Later modules add their own
// actions. A failed action (an until that timed out, a button that is not there) ends the script with a message that names its line.
class ScriptRunner {
public:
    enum class Status { Done, Waiting, Failed };
    struct Outcome {
        Status status;
        std::string message;
    };

    class Action {
    public:
        virtual ~Action() = default;
        // Called before each frame until it is no longer Waiting.
        virtual Outcome step(Engine& engine) = 0;
    };

    // Makes an action from the words after its verb; on bad words returns null and says why.
    using Parser = std::function<std::unique_ptr<Action>(const std::vector<std::string>& words, std::string& error)>;

    ScriptRunner();

    // Adds an action; "dialog press" is the verb "dialog" with the words "press", "...".
    void addAction(std::string verb, Parser parser);
    [[nodiscard]] bool loadFile(const std::string& path, std::string& error);
    [[nodiscard]] bool parse(std::string_view text, std::string& error);

    // Runs what is due before the next frame; call once before every Engine::step.
    void tick(Engine& engine);
    bool finished() const { return next_ >= actions_.size(); }
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }

    static constexpr double kDefaultTimeout = 30.0;
    // Waits and timeouts longer than a day (or as many frames as a day has at 60 frames a
    // second) are refused: a script is meant to end.
    static constexpr double kLongestWait = 24 * 60 * 60;
    static constexpr double kMostFrames = kLongestWait * 60;

    // Splits a line into words; "double quoted" words may hold spaces, \" and \\.
    [[nodiscard]] static bool splitWords(std::string_view line, std::vector<std::string>& words, std::string& error);

    // The trace's events that the script's "until event" lines wait for.
    struct EventHistory;

private:
    struct Line {
        int number;
        std::string text;
        std::unique_ptr<Action> action;
    };

    std::shared_ptr<EventHistory> history_;
    std::map<std::string, Parser> parsers_;
    std::vector<Line> actions_;
    std::size_t next_ = 0;
    std::string failure_;
};

}  // namespace engine
