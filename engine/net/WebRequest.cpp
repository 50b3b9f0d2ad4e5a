#include "engine/net/WebRequest.h"

#include <algorithm>

namespace engine {

float WebRequest::progress() const {
    if (done_) return 1.0f;
    if (expected_ <= 0) return 0.0f;
    return static_cast<float>(std::min(1.0, static_cast<double>(received_) / expected_));
}

}  // namespace engine
