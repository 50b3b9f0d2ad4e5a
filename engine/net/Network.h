#pragma once

#include <atomic>
#include <optional>
#include <string_view>

namespace engine {

enum class Reachability { NotReachable, CarrierData, LocalNetwork };

std::optional<Reachability> parseReachability(std::string_view text);
const char* reachabilityName(Reachability r);

// How the device reaches the internet, if at all.
class Network {
public:
    virtual ~Network() = default;
    virtual Reachability reachability() const = 0;
};

// A reachability that is set, not measured: the desktop takes it from the command line, so
// that the offline road can be run on a machine that is online; tests change it at will,
// from any thread (a test server can pull the plug in the middle of an answer).
class FixedNetwork final : public Network {
public:
    explicit FixedNetwork(Reachability r = Reachability::LocalNetwork) : reachability_(r) {}
    Reachability reachability() const override { return reachability_.load(); }
    void setReachability(Reachability r) { reachability_.store(r); }

private:
    std::atomic<Reachability> reachability_;
};

}  // namespace engine
