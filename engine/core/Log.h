#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Forward.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

// At most `limit` bytes of an outside text for a message, cut on a UTF-8 character
// boundary and marked with its whole length when cut: a log line never carries a whole
// answer, file or script line, however large.
std::string excerpt(std::string_view text, std::size_t limit = 200);

struct LogLine {
    LogLevel level;
    std::string text;
};

// Plain log lines with a level: to stderr, to the trace, and kept in a bounded history that
// tests and the script runner can read.
class Log {
public:
    explicit Log(Trace& trace) : trace_(trace) {}

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);
    // For failures that can come back every frame: a line is written only when its source
    // last said something else; when it changes, the number of repeats held back is said.
    void writeUnlessRepeated(std::string_view source, LogLevel level, std::string_view text);

    void setEcho(bool echo) { echo_ = echo; }
    const std::deque<LogLine>& history() const { return history_; }
    bool contains(std::string_view fragment) const;

    static constexpr std::size_t kHistoryLimit = 10000;

private:
    Trace& trace_;
    bool echo_ = true;
    std::deque<LogLine> history_;
    struct LastLine {
        std::string text;
        std::size_t repeats = 0;
    };
    std::map<std::string, LastLine, std::less<>> lastBySource_;
};

}  // namespace engine
