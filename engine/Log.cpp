/*
 * Sends a log line to stderr if echo is on, to the trace as a "log" event, and to a history that
 * contains() searches. Turning echo off silences stderr alone.
 */
#include "engine/Log.h"

#include <iostream>

#include "engine/Trace.h"

namespace engine {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text) {
    if (echo_) std::cerr << '[' << logLevelName(level) << "] " << text << '\n';
    trace_.emit("log", {{"level", logLevelName(level)}, {"text", std::string(text)}});
    history_.push_back({level, std::string(text)});
    // Drops the oldest line once the limit is passed: the 10001st line pushes out the first, so
    // contains() can no longer find it.
    if (history_.size() > kHistoryLimit) history_.pop_front();
}

bool Log::contains(std::string_view fragment) const {
    for (const auto& line : history_)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
