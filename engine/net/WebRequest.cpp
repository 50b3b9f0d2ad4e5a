/*
 * Works out how far a transfer has come, putting the size demanded by the caller before the
 * announced one.
 */
#include "engine/net/WebRequest.h"

#include <algorithm>

namespace engine {

double WebRequest::totalBytes() const {
    if (check_.size >= 0) return static_cast<double>(check_.size);
    if (expected_ < 0) return -1;
    // A resumed answer announces the rest only.
    return expected_ + static_cast<double>(resumed_ ? offset_ : 0);
}

float WebRequest::progress() const {
    if (done_) return 1.0f;
    double total = totalBytes();
    // Unknown (-1) and zero totals both stop here, before the division.
    if (total <= 0) return 0.0f;
    return static_cast<float>(std::min(1.0, static_cast<double>(fileBytes()) / total));
}

}  // namespace engine
