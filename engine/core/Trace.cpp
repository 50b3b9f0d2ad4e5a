#include "engine/core/Trace.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FrameTime.h"

namespace engine {

bool Trace::open(const std::string& path) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!*file) return false;
    out_ = std::move(file);
    return true;
}

void Trace::emit(std::string_view event) { emit(event, nlohmann::ordered_json::object()); }

void Trace::emit(std::string_view event, const nlohmann::ordered_json& fields) {
    if (!out_ && listeners_.empty()) return;
    nlohmann::ordered_json line;
    line["frame"] = time_.frameCount();
    line["time"] = time_.time();
    line["event"] = event;
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    // A listener may stop listening while it hears: it hears a copy of the list.
    for (const Listener& listener : std::vector<Listener>(listeners_)) listener.hear(line);
    if (!out_) return;
    // Korean log texts must not stop the trace; invalid bytes are replaced, not thrown on.
    *out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_->flush();
}

Trace::ListenerId Trace::listen(std::function<void(const nlohmann::ordered_json& line)> listener) {
    listeners_.push_back({nextListener_, std::move(listener)});
    return nextListener_++;
}

void Trace::stopListening(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

}  // namespace engine
