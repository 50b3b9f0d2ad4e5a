#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace engine {

class Trace;

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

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

    void setEcho(bool echo) { echo_ = echo; }
    const std::deque<LogLine>& history() const { return history_; }
    bool contains(std::string_view fragment) const;

    static constexpr std::size_t kHistoryLimit = 10000;

private:
    Trace& trace_;
    bool echo_ = true;
    std::deque<LogLine> history_;
};

}  // namespace engine
