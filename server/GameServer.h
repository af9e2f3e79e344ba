#pragma once
// The whole development server in one object: storage, certificates, the
// listener and the I/O threads. Tests run it in-process on port 0.
//
//   GameServer server(settings);
//   server.router().Register("RLR", ...);   // before Start
//   if (!server.Start()) return 1;
//   ... server.Port() ...
//   server.Stop();                          // also done by the destructor
//
// Stop is graceful: no new connections, every session gets "41" and a close,
// then (after at most the grace time) the threads end and the database closes.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/AccountServices.h"
#include "server/Bank.h"
#include "server/BankServices.h"
#include "server/ClusterNode.h"
#include "server/DevCertificates.h"
#include "server/DevSocialProvider.h"
#include "server/FreeCoinBank.h"
#include "server/LobbyServices.h"
#include "server/MatchServices.h"
#include "server/ServerCore.h"
#include "server/Storage.h"

namespace server {

class Listener;

class GameServer {
  public:
    explicit GameServer(ServerSettings settings);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // False (with log lines) when a part cannot start; nothing keeps running then.
    bool Start();
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
    bool Running() const { return running_; }
    // After a failed Start: true when what stopped it lies in the deployment
    // (settings, a damaged CA or key) rather than in this run (a port in use).
    bool RefusedByDeployment() const { return refusedByDeployment_; }

    int Port() const { return port_; }
    const ServerSettings& settings() const { return settings_; }
    RequestRouter& router() { return core_.router; }
    SessionHub& hub() { return core_.hub; }
    Storage& storage() { return storage_; }
    // Online matches; a test may give them a clock of its own before Start.
    MatchServices& matches() { return *matches_; }
    int OpenConnections() const { return core_.connections.load(); }
    // The write budget: bytes waiting to be written over all connections, the
    // most there have been since the server was made, and the connections closed
    // for holding too much (their own bound, or the most when the total was reached).
    std::uint64_t PendingWriteBytes() const { return core_.writes.Pending(); }
    std::uint64_t PendingWritePeak() const { return core_.writes.Peak(); }
    std::uint64_t ClosedOverOwnBound() const { return core_.writes.ClosedOverOwnBound(); }
    std::uint64_t ClosedOverTotal() const { return core_.writes.ClosedOverTotal(); }
    // The development CA file clients need (empty for a plain server).
    std::string CaFile() const { return certificates_ ? certificates_->caCertificate : ""; }

  private:
    bool SetUpTls();
    bool SetUpSocialProvider();
    // Joins the other instances through Redis; false (logged) when it cannot.
    bool JoinCluster();

    ServerSettings settings_;
    ServerCore core_;
    Storage storage_;
    std::optional<boost::asio::ssl::context> tls_;
    std::optional<CertificatePaths> certificates_;
    // One I/O context per thread. Declared after what their pending handlers
    // use, so they are destroyed first.
    std::vector<std::unique_ptr<boost::asio::io_context>> ios_;
    std::shared_ptr<Listener> listener_;
    std::vector<std::thread> threads_;
    std::mutex stopMutex_;
    bool running_ = false;
    bool refusedByDeployment_ = false;
    int port_ = 0;
    std::unique_ptr<FreeCoinBank> bank_;
    std::unique_ptr<LobbyServices> lobby_;
    std::unique_ptr<AccountServices> accounts_;
    // Made once the storage is open (its key signs the tokens), when enabled.
    std::unique_ptr<DevSocialProvider> socialProvider_;
    std::unique_ptr<Bank> ledger_;
    std::unique_ptr<BankServices> bankServices_;
    // With the `redis` setting: this instance among the others of the game.
    std::unique_ptr<ClusterNode> cluster_;
    // Last: its timers stop before what their tasks use goes away.
    std::unique_ptr<MatchServices> matches_;
};

}  // namespace server
