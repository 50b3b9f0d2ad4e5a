#include "engine/core/Verify.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void verifyFailed(const char* condition, const char* file, int line) {
    // No log can be trusted here: the state that would write it is what just failed.
    std::fprintf(stderr, "VERIFY failed: %s at %s:%d\n", condition, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine
