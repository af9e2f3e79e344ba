/*
 * Builds the codec, router, hub, web and admin routes and write limits from one ServerSettings,
 * and gives sessions their share of them through Services. Members refer to one another, so their
 * declaration order matters. ConnectionSlot ties a count of open connections to the lifetime of an
 * object.
 */
#pragma once
// What every connection of a running server shares. Built by GameServer; lives
// until the last connection has ended.

#include <atomic>
#include <cstdint>

#include "protocol/Envelope.h"
#include "protocol/ProtocolTypes.h"
#include "server/AdminRoutes.h"
#include "server/GameSession.h"
#include "server/RequestRouter.h"
#include "server/ServerSettings.h"
#include "server/SessionHub.h"
#include "server/WebRoutes.h"
#include "server/WriteBudget.h"

namespace server {

struct ServerCore {
    ServerCore(const ServerSettings& s, int listeningPort)
        : settings(s),
          codec(s.aesKey, s.aesIv),
          web(s, listeningPort),
          writes(static_cast<std::uint64_t>(s.maxPendingBytes),
                 static_cast<std::uint64_t>(s.maxPendingPerConnection)),
          admin(s.adminToken, maintenance, hub) {
        maintenance.StartAtLaunch(s.maintenance, s.maintenanceRemoveAfter,
                                  Maintenance::Clock::now());
        // Members are built in declaration order, so maintenance does not exist yet when web is
        // constructed; its pointer is handed over here instead.
        web.SetMaintenance(&maintenance);
        options.pingInterval = protocol::Millis(s.pingIntervalMs);
        options.pingTimeout = protocol::Millis(s.pingTimeoutMs);
        options.connectTimeout = protocol::Millis(s.connectTimeoutMs);
        options.maxPayload = static_cast<size_t>(s.maxPayload);
    }

    SessionServices Services() {
        return SessionServices{codec, router, hub, options, settings.logTraffic};
    }

    // Only a reference: the ServerSettings passed in must outlive this object.
    const ServerSettings& settings;
    protocol::EnvelopeCodec codec;
    RequestRouter router;
    SessionHub hub;
    WebRoutes web;
    protocol::ProtocolOptions options;
    WriteBudget writes;
    // Must stay declared above admin, whose constructor receives it together with hub.
    Maintenance maintenance;
    AdminRoutes admin;
    std::atomic<int> connections{0};
};

// Counts one open connection while it lives; moves from the HTTP stage to the
// WebSocket stage with the stream.
class ConnectionSlot {
  public:
    explicit ConnectionSlot(std::atomic<int>& count) : count_(&count) { count_->fetch_add(1); }
    ConnectionSlot(ConnectionSlot&& other) noexcept : count_(other.count_) {
        // Empties the moved-from slot, so that its destructor does not lower the count a second
        // time.
        other.count_ = nullptr;
    }
    ConnectionSlot& operator=(ConnectionSlot&&) = delete;
    ConnectionSlot(const ConnectionSlot&) = delete;
    ~ConnectionSlot() {
        if (count_) count_->fetch_sub(1);
    }

  private:
    std::atomic<int>* count_;
};

}  // namespace server
