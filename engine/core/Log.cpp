/*
 * Sends each line to stderr while echo is on, to the trace, and to a history that drops its oldest
 * line when full. Lines that may repeat are first compared with the last text of their source, and
 * go through the same write once the text has changed. Searches see only what the history still
 * holds.
 */
#include "engine/core/Log.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/core/Verify.h"

namespace engine {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    NURA_VERIFY_NOT_REACHED();
}

std::string excerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // text[cut] is the first byte left out. With a limit of 200 and a three-byte character at
    // bytes 199 to 201, cut moves back to 199 and the whole character is dropped. The marker is
    // added on top of the limit.
    std::size_t cut = limit;
    // Back up over continuation bytes so that a Korean character is not split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

void Log::write(LogLevel level, std::string_view text) {
    if (echo_) std::cerr << '[' << logLevelName(level) << "] " << text << '\n';
    trace_.emit("log", {{"level", logLevelName(level)}, {"text", std::string(text)}});
    history_.push_back({level, std::string(text)});
    if (history_.size() > kHistoryLimit) history_.pop_front();
}

void Log::writeUnlessRepeated(std::string_view source, LogLevel level, std::string_view text) {
    // A bound on distinct sources, so that sources that come and go cannot grow the map.
    constexpr std::size_t kSourceLimit = 1024;
    auto it = lastBySource_.find(source);
    if (it != lastBySource_.end() && it->second.text == text) {
        ++it->second.repeats;
        return;
    }
    if (it == lastBySource_.end()) {
        // Clearing forgets the held-back counts too, so a source that is still failing has its
        // line written once more.
        if (lastBySource_.size() >= kSourceLimit) lastBySource_.clear();
        it = lastBySource_.emplace(std::string(source), LastLine{}).first;
    } else if (it->second.repeats > 0) {
        // Written before the stored line is replaced, while the old count is still there, and at
        // the level of the new line.
        write(level, "(" + std::string(source) + ": the line before repeated " + std::to_string(it->second.repeats) + " more times)");
    }
    it->second = {std::string(text), 0};
    write(level, text);
}

bool Log::contains(std::string_view fragment) const {
    for (const auto& line : history_)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
