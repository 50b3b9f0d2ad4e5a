/*
 * Converts platform kinds to and from their text names; the two functions must list the same names
 * so that each name parses back to its kind.
 */
#include "engine/platform/PlatformKind.h"

#include "engine/core/Verify.h"

namespace engine {

std::optional<PlatformKind> parsePlatformKind(std::string_view text) {
    if (text == "android") return PlatformKind::Android;
    if (text == "ios") return PlatformKind::IPhone;
    if (text == "editor") return PlatformKind::Editor;
    if (text == "other") return PlatformKind::Other;
    // Matching is exact, so "Android" with a capital gives no value.
    return std::nullopt;
}

const char* platformKindName(PlatformKind kind) {
    switch (kind) {
        case PlatformKind::Android: return "android";
        case PlatformKind::IPhone: return "ios";
        case PlatformKind::Editor: return "editor";
        case PlatformKind::Other: return "other";
    }
    NURA_VERIFY_NOT_REACHED();
}

}  // namespace engine
