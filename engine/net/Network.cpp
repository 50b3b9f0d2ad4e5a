/*
 * Maps reachability values to short names and back, so a name from reachabilityName() parses to
 * the same value; matching is exact, so "None" with a capital gives nullopt.
 */
#include "engine/net/Network.h"

#include "engine/core/Verify.h"

namespace engine {

std::optional<Reachability> parseReachability(std::string_view text) {
    if (text == "none") return Reachability::NotReachable;
    if (text == "carrier") return Reachability::CarrierData;
    if (text == "local") return Reachability::LocalNetwork;
    return std::nullopt;
}

const char* reachabilityName(Reachability r) {
    switch (r) {
        case Reachability::NotReachable: return "none";
        case Reachability::CarrierData: return "carrier";
        case Reachability::LocalNetwork: return "local";
    }
    NURA_VERIFY_NOT_REACHED();
}

}  // namespace engine
