#pragma once
// Whether the device can reach a network, and through what. The desktop says
// ViaLocalArea while any interface other than loopback is up with a routable
// address. The setting "network_reachability" ("none", "carrier", "local") or a
// source installed by a test overrides the detection.

#include <optional>
#include <string_view>

namespace engine {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalArea };

class ReachabilitySource {
  public:
    virtual ~ReachabilitySource() = default;
    virtual NetworkReachability Reachability() = 0;
};

// A source that answers what it was told (tests, and platforms that push changes).
class FixedReachability : public ReachabilitySource {
  public:
    explicit FixedReachability(NetworkReachability value) : value_(value) {}
    NetworkReachability Reachability() override { return value_; }
    void Set(NetworkReachability value) { value_ = value; }

  private:
    NetworkReachability value_;
};

class Network {
  public:
    // In order: the installed source, the setting, the desktop detection.
    static NetworkReachability Reachability();
    static bool IsReachable() { return Reachability() != NetworkReachability::NotReachable; }

    // nullptr goes back to the setting and the detection.
    static void SetSource(ReachabilitySource* source);

    // The desktop detection alone (looks at the interfaces at most once a second).
    static NetworkReachability DetectFromInterfaces();
};

// "none", "carrier", "local" (any case); nullopt for anything else.
std::optional<NetworkReachability> ParseReachability(std::string_view text);
std::string_view ReachabilityName(NetworkReachability value);

}  // namespace engine
