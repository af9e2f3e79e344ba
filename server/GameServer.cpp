/*
 * Wires the server's services together, brings them up in order of dependency and shuts them down
 * again. The constructor creates the services and registers them with the router, but opens
 * neither database nor port. Start opens the storage first, because the provider's key and the
 * check of the books need it, then goes on to the cluster, TLS, the listener and the I/O threads;
 * a failure after the storage has opened closes it again. Stop ends the connections while the
 * threads still run, then joins the threads and closes the storage last.
 */
#include "server/GameServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <ctime>
#include <sstream>

#include "engine/Log.h"
#include "server/Listener.h"

namespace server {

namespace net = boost::asio;

namespace {

// The public host comes first, then the entries of the list without surrounding spaces or empty
// items: " a, ,b " with public host "h" gives h, a, b. Duplicates are kept.
std::vector<std::string> SplitHosts(const std::string& text, const std::string& publicHost) {
    std::vector<std::string> hosts{publicHost};
    std::stringstream in(text);
    std::string host;
    while (std::getline(in, host, ',')) {
        while (!host.empty() && host.front() == ' ') host.erase(host.begin());
        while (!host.empty() && host.back() == ' ') host.pop_back();
        if (!host.empty()) hosts.push_back(host);
    }
    return hosts;
}

}  // namespace

GameServer::GameServer(ServerSettings settings)
    : settings_(std::move(settings)), core_(settings_, settings_.port) {
    // A busy server refuses many requests (clients of other versions); their
    // lines would drown the log unless traffic is being watched anyway.
    core_.router.SetLogRefusals(settings_.logTraffic);
    // Minutes become seconds in 64-bit arithmetic: 2 gives 120.
    bank_ = std::make_unique<FreeCoinBank>(
        storage_, FreeCoinRules{settings_.freeCoinMinutes * std::int64_t{60},
                                settings_.freeCoinCoins, settings_.freeCoinMost});
    // The picture address is a callable, not a fixed text, because the web part is told its port
    // only in Start.
    lobby_ = std::make_unique<LobbyServices>(
        settings_, [this] { return core_.web.BaseAddress() + "images/"; }, *bank_,
        core_.maintenance, [] { return static_cast<std::int64_t>(std::time(nullptr)); });
    lobby_->Register(core_.router);
    accounts_ = std::make_unique<AccountServices>(settings_, storage_, core_.hub, [] {
        return static_cast<std::int64_t>(std::time(nullptr));
    });
    accounts_->Register(core_.router);
    auto wallClock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    ledger_ = std::make_unique<Bank>(storage_, wallClock);
    bankServices_ = std::make_unique<BankServices>(settings_, *ledger_, wallClock);
    bankServices_->Register(core_.router);
    matches_ = std::make_unique<MatchServices>(settings_, core_.hub, storage_, *ledger_, wallClock);
    // Without the setting cluster_ stays null, so each later use outside JoinCluster tests it
    // first.
    if (!settings_.redis.empty()) {
        cluster_ = std::make_unique<ClusterNode>(settings_, core_.hub);
        matches_->UseCluster(cluster_.get());
    }
    matches_->Register(core_.router);
    accounts_->SetRejoin([this](std::int64_t player) { return matches_->Rejoin(player); });
}

// Needs a cluster_ that is not null; Start checks that before calling.
bool GameServer::JoinCluster() {
    if (storage_.engine() != SqlEngine::PostgreSQL)
        engine::log::Warning(
            "cluster: the database is not PostgreSQL, so the instances do not share one bank");
    ClusterNode::MatchMail mail;
    mail.request = [this](std::int64_t player, const std::string& code, const engine::Json& data) {
        matches_->Arrived(player, code, data);
    };
    mail.moved = [this](std::int64_t player, const std::string& match, const std::string& owner) {
        matches_->Moved(player, match, owner);
    };
    std::string error;
    if (!cluster_->Start(std::move(mail), error)) {
        engine::log::Error("cluster: " + error);
        return false;
    }
    // The hub gets the cluster only after it has started, so a failed join leaves the hub without
    // it.
    core_.hub.UseElsewhere(cluster_.get());
    return true;
}

// Must run after the storage is open, as the key comes from it. The two users get plain pointers
// while socialProvider_ keeps ownership, so both are set to null first and stay so when the
// setting is off or the key is missing.
bool GameServer::SetUpSocialProvider() {
    socialProvider_.reset();
    accounts_->SetSocialProvider(nullptr);
    core_.web.SetSocialProvider(nullptr);
    if (!settings_.devSocialProvider) return true;
    std::string key = DevSocialProvider::KeyFrom(storage_);
    if (key.empty()) {
        engine::log::Error("server: no signing key for the development social provider");
        return false;
    }
    socialProvider_ = std::make_unique<DevSocialProvider>(
        std::move(key), [] { return static_cast<std::int64_t>(std::time(nullptr)); });
    accounts_->SetSocialProvider(socialProvider_.get());
    core_.web.SetSocialProvider(socialProvider_.get());
    engine::log::Info("development social provider on: POST /dev-social/token");
    return true;
}

GameServer::~GameServer() {
    // Does nothing after an earlier Stop, since running_ is false by then.
    Stop(std::chrono::milliseconds(500));
}

bool GameServer::SetUpTls() {
    std::string refusal;
    certificates_ = DevCertificates::Ensure(
        settings_.dataDir, SplitHosts(settings_.certHosts, settings_.publicHost), &refusal);
    if (!certificates_) {
        // Start has already cleared the flag at this point; a refusal text sets it again, so the
        // failure counts as one of the deployment.
        refusedByDeployment_ = !refusal.empty();
        return false;
    }
    try {
        tls_.emplace(net::ssl::context::tls_server);
        // With these versions switched off, TLS 1.2 is the oldest a client can use.
        tls_->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                          net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                          net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use);
        tls_->use_certificate_chain_file(certificates_->certificate);
        tls_->use_private_key_file(certificates_->key, net::ssl::context::pem);
    } catch (const std::exception& e) {
        engine::log::Error(std::string("TLS set-up failed: ") + e.what());
        // A context that was only partly set up is not kept.
        tls_.reset();
        return false;
    }
    return true;
}

bool GameServer::Start() {
    if (running_) return true;
    refusedByDeployment_ = true;  // until the parts that depend on the deployment are up
    if (!core_.codec.Valid()) {
        engine::log::Error("server: aes_key must be 32 and aes_iv 16 characters");
        return false;
    }
    if (settings_.plain && !settings_.BindsLoopback()) {
        engine::log::Error("server: plain WebSocket is only allowed on a loopback address");
        return false;
    }
    if (!storage_.Open(settings_.database)) return false;  // a damaged database or token key
    if (!SetUpSocialProvider()) {
        storage_.Close();
        return false;
    }
    ledger_->CheckBooks();  // a mismatch is logged for the operator, not fatal
    matches_->EnsureTimers();
    if (cluster_ && !JoinCluster()) {
        storage_.Close();
        return false;
    }
    // From here on a failure, such as a port in use, is blamed on this run unless SetUpTls says
    // otherwise.
    refusedByDeployment_ = false;
    if (!settings_.plain && !SetUpTls()) {
        storage_.Close();
        return false;
    }
    int count = settings_.threads > 0 ? settings_.threads
                                      : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the number is unknown.
    if (count <= 0) count = 2;
    ios_.clear();
    std::vector<net::io_context*> pool;
    for (int i = 0; i < count; ++i) {
        // The hint 1 tells Asio that a single thread runs this context, so exactly one thread per
        // context may be started below.
        ios_.push_back(std::make_unique<net::io_context>(1));
        pool.push_back(ios_.back().get());
    }
    listener_ = std::make_shared<Listener>(pool, &core_, settings_.plain ? nullptr : &*tls_);
    std::string error;
    // The port is opened before any thread exists, so a failure here has only objects to release
    // and nothing to join.
    if (!listener_->Open(settings_.bindAddress, settings_.port, error)) {
        engine::log::Error("server: " + error);
        listener_.reset();
        ios_.clear();
        storage_.Close();
        return false;
    }
    // With port 0 the system picks one, so the real number is read back and passed on before the
    // listener runs.
    port_ = listener_->Port();
    core_.web.SetListeningPort(port_);
    listener_->Run();
    for (net::io_context* io : pool) {
        threads_.emplace_back([io] {
            // The guard keeps run() from returning while the context is idle; the thread leaves
            // after stop().
            auto guard = net::make_work_guard(*io);
            for (;;) {
                try {
                    // A normal return ends the thread. After an exception the loop calls run()
                    // again, which Asio allows without a restart.
                    io->run();
                    return;
                } catch (const std::exception& e) {
                    // A fault in one handler must not take the server down.
                    engine::log::Error(std::string("server: unexpected error: ") + e.what());
                }
            }
        });
    }
    // Set last, so that Stop after a failed Start returns at once.
    running_ = true;
    engine::log::Info("tt-server listening on " + settings_.bindAddress + ":" +
                      std::to_string(port_) + " (" + (settings_.plain ? "plain" : "TLS") + ", " +
                      std::to_string(count) + " threads)");
    if (certificates_) engine::log::Info("development CA: " + certificates_->caCertificate);
    return true;
}

// A second caller waits for the lock and then finds nothing running. Never call this from an I/O
// thread: it joins them all and would wait for itself.
void GameServer::Stop(std::chrono::milliseconds grace) {
    std::lock_guard lock(stopMutex_);
    if (!running_) return;
    engine::log::Info("tt-server stopping");
    listener_->Stop();
    core_.hub.ShutdownAll("server shutting down");
    // The threads must still be running here, because they carry out the closing of the sessions.
    if (!core_.hub.WaitUntilEmpty(grace))
        engine::log::Warning("server: " + std::to_string(core_.hub.Count()) +
                             " sessions did not close in time");
    for (auto& io : ios_) io->stop();
    for (auto& t : threads_) t.join();
    threads_.clear();
    // Released before the contexts, whose pointers it was given.
    listener_.reset();
    ios_.clear();
    if (cluster_) cluster_->Stop();
    matches_->AbandonAll();
    storage_.Close();
    running_ = false;
    engine::log::Info("tt-server stopped");
}

}  // namespace server
