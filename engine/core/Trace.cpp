#include "engine/core/Trace.h"

#include "engine/core/FrameTime.h"

namespace engine {

bool Trace::open(const std::string& path) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!*file) return false;
    out_ = std::move(file);
    return true;
}

void Trace::emit(std::string_view event, const nlohmann::ordered_json& fields) {
    if (!out_) return;
    nlohmann::ordered_json line;
    line["frame"] = time_.frameCount();
    line["time"] = time_.time();
    line["event"] = event;
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    // Korean log texts must not stop the trace; invalid bytes are replaced, not thrown on.
    *out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_->flush();
}

}  // namespace engine
