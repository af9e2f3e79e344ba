/*
 * Answers how the device reaches a network by asking three places in turn: an installed source,
 * the setting, then the system's interface list. The interface result is cached behind a mutex and
 * the source pointer is atomic, so calls may come from several threads. Detection yields only
 * ViaLocalArea or NotReachable; ViaCarrier has to come from a source or the setting.
 */
#include "engine/services/Network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <string>

#include "engine/Log.h"
#include "engine/services/Settings.h"

namespace engine {
namespace {

// Not owned: an installed source must stay alive until it is replaced and no call is still using
// it.
std::atomic<ReachabilitySource*> source{nullptr};

bool Routable(const sockaddr* address) {
    if (!address) return false;
    if (address->sa_family == AF_INET) {
        auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        uint32_t ip = ntohl(v4->sin_addr.s_addr);
        bool linkLocal = (ip >> 16) == 0xA9FE;  // 169.254/16: no DHCP answer
        bool loopback = (ip >> 24) == 127;
        return !linkLocal && !loopback && ip != 0;
    }
    if (address->sa_family == AF_INET6) {
        auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return false;
}

NetworkReachability LookAtInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool reachable = false;
    for (ifaddrs* it = list; it && !reachable; it = it->ifa_next) {
        const unsigned flags = it->ifa_flags;
        // IFF_UP means the interface is enabled, IFF_RUNNING that it is operational; an enabled
        // port with no cable usually lacks the second.
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        // An interface has one entry per address, so an unroutable one does not rule it out.
        // ifa_addr may be null, which Routable rejects.
        reachable = Routable(it->ifa_addr);
    }
    ::freeifaddrs(list);
    return reachable ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable;
}

}  // namespace

std::optional<NetworkReachability> ParseReachability(std::string_view text) {
    std::string lower;
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the unsigned cast.
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "none") return NetworkReachability::NotReachable;
    if (lower == "carrier") return NetworkReachability::ViaCarrier;
    if (lower == "local") return NetworkReachability::ViaLocalArea;
    return std::nullopt;
}

std::string_view ReachabilityName(NetworkReachability value) {
    switch (value) {
        case NetworkReachability::NotReachable:
            return "none";
        case NetworkReachability::ViaCarrier:
            return "carrier";
        case NetworkReachability::ViaLocalArea:
            return "local";
    }
    return "none";
}

void Network::SetSource(ReachabilitySource* s) {
    source = s;
}

NetworkReachability Network::Reachability() {
    // Loaded once, so the null check and the call see the same pointer even if SetSource runs in
    // between.
    if (ReachabilitySource* s = source.load()) return s->Reachability();
    const std::string forced = Settings::GetString("network_reachability");
    if (!forced.empty()) {
        if (auto value = ParseReachability(forced)) return *value;
        static std::once_flag warned;
        // Warns once per process; a different bad value later is passed over silently.
        std::call_once(warned, [&] {
            log::Warning("Network: the setting network_reachability \"" + forced +
                         "\" is not none, carrier or local; detecting instead");
        });
    }
    return DetectFromInterfaces();
}

NetworkReachability Network::DetectFromInterfaces() {
    using Clock = std::chrono::steady_clock;
    static std::mutex mutex;
    static Clock::time_point lastLook;
    static bool looked = false;
    static NetworkReachability last = NetworkReachability::NotReachable;
    // Held during the look itself, so simultaneous callers wait and share one result.
    std::lock_guard lock(mutex);
    const Clock::time_point now = Clock::now();
    // After a look at 10.0 s, a call at 10.4 s gets the cached answer and one at 11.0 s looks
    // again.
    if (!looked || now - lastLook >= std::chrono::seconds(1)) {
        last = LookAtInterfaces();
        lastLook = now;
        looked = true;
    }
    return last;
}

}  // namespace engine
