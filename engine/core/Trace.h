#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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
    void emit(std::string_view event);
    void emit(std::string_view event, const nlohmann::ordered_json& fields);

    // Hears every event as its line reads (frame, time, event, fields), whether or not a
    // file is open; a script that waits for an event listens so. Returns the id to remove it.
    using ListenerId = std::uint64_t;
    ListenerId listen(std::function<void(const nlohmann::ordered_json& line)> listener);
    void stopListening(ListenerId id);

private:
    const FrameTime& time_;
    std::unique_ptr<std::ofstream> out_;
    struct Listener {
        ListenerId id;
        std::function<void(const nlohmann::ordered_json&)> hear;
    };
    std::vector<Listener> listeners_;
    ListenerId nextListener_ = 1;
};

}  // namespace engine
