#pragma once

namespace engine {

// Stops the program, saying which check failed and where.
[[noreturn]] void verifyFailed(const char* condition, const char* file, int line);

}  // namespace engine

// Checks what cannot happen unless the code itself is wrong (an internal invariant, a
// service the builder always installs). It stops at once, in every build, rather than go
// on with a broken state; what can fail for outside reasons returns a result instead.
#define NURA_VERIFY(condition) ((condition) ? static_cast<void>(0) : ::engine::verifyFailed(#condition, __FILE__, __LINE__))

// Marks a place the code cannot reach: after a switch over every value of an enum of the
// program's own, say. Reaching it stops the program as a failed check does.
#define NURA_VERIFY_NOT_REACHED() ::engine::verifyFailed("not reached", __FILE__, __LINE__)
