#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Forward.h"

namespace engine {

// The run's trace: one JSON object a line, each with the frame number, the frame's time and
// the event's name, then the event's own fields. Tests and people read it to follow a run,
// so event and field names stay stable.
class Trace {
public:
    explicit Trace(const FrameTime& time) : time_(time) {}

    // Starts writing to a file (replacing it); returns false when it cannot be opened.
    bool open(const std::string& path);
    bool isOpen() const { return out_ != nullptr; }
    void emit(std::string_view event, const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());

private:
    const FrameTime& time_;
    std::unique_ptr<std::ofstream> out_;
};

}  // namespace engine
