#pragma once
// The client's configuration for the whole process (TennisConfig::Inst, on the
// persistent game-data object beside GS). Three sources fill it:
//   - the deployment settings, when it is created: version, platform, the web
//     configuration addresses, the fixed game-server address, store and
//     more-games addresses;
//   - the web configuration answer ("chooseServer"), asked by Start: the game
//     server's address, the version gate and the maintenance state;
//   - the game server's "config" message, at any time after the connection:
//     timers, bonuses, prices, the robot's strength, feature switches.
//
// It sits with the socket session rather than with the game state because it
// decides when the socket is created (core may not include net).
//
// Start-up: Start runs CheckHTTPCall. With connection type ChooseServer the
// configuration is asked until a whole answer arrives; then either maintenance
// (HandleMMode: the login scene, no socket), the version dialog (VersionUpdate:
// the socket only after "later") or SocketHandler::Create. With the fixed
// address the socket is created 0.5 s later, with no gate and no maintenance.
// While the server is in maintenance the configuration is asked again every
// few seconds and when the removal count-down ends; the answer that ends the
// maintenance creates the socket and hands the login scene back to the login.
//
// Waits run on real time. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Routine.h"

enum class ServerType : int { Live = 0, Dev = 1, Local = 2 };
enum class ConnectionType : int { ChooseServer = 0, Websocket = 1 };

// The web configuration answer. All zero or false until one arrives.
struct ServerConfig {
    float AV = 0;         // lowest Android version
    float IV = 0;         // lowest iPhone version
    bool AFDNV = false;   // Android update is mandatory
    bool IFDNV = false;   // iPhone update is mandatory
    bool m_Mode = false;  // the server is in maintenance
    int removeAfter = 0;  // seconds until the maintenance ends
};

class TennisConfig : public engine::Object, public engine::Singleton<TennisConfig> {
  public:
    static constexpr float kMaintenanceWatchSeconds = 3;
    static constexpr float kRetrySeconds = 1;         // no answer, or an answer without "host"
    static constexpr float kLongestRetrySeconds = 8;  // a damaged answer: 1, 2, 4, 8, 8, ...
    static constexpr float kFixedAddressDelaySeconds = 0.5f;

    // Reads the settings and the preference "RTI"; asks nothing yet.
    TennisConfig();
    ~TennisConfig() override;
    TennisConfig(const TennisConfig&) = delete;
    TennisConfig& operator=(const TennisConfig&) = delete;

    // ---- from the settings (process lifetime) -------------------------------
    float Version = 0;
    ServerType serverType = ServerType::Live;
    ConnectionType connType = ConnectionType::ChooseServer;
    std::string GameName = "Table-Tennis";
    std::string deviceTyp;  // "ios" on iPhone, "android" everywhere else
    std::string RateME_Android, RateME_iOS;
    std::string MoreApps_Android, MoreApps_iOS;
    std::array<std::string, 3> allserver;  // web configuration bases by ServerType
    std::string BaseURL;                   // allserver[serverType], ending with "/"
    std::string connectionTYP;             // "Dev" (ChooseServer) or "Local" (Websocket)

    // ---- from the "config" message (replaced by each one) -----------------
    std::string S3URL;          // picture base address
    int CoinTimerInterval = 2;  // minutes of one free-coin period (preference "RTI" at start)
    int MaxCoinsToGain = 0;
    int TimeIntervalCoin = 0;
    int Reference_coin = 0;
    int dailyRacket = 0;
    // "ADD_POSSIBILITY": how often a full-screen ad is due; kept here for the
    // ads manager.
    int AdsProbability = 0;

    // ---- from the web configuration ----------------------------------------
    ServerConfig _serverConfig;
    bool isCanCheckHTTPCall = false;  // the network was lost during maintenance
    std::string ServerUrl;            // the game server's WebSocket address

    // Starts the configuration routine and the maintenance watcher (once).
    void Start();
    void SetDeviceType();
    bool IsIPhone() const { return deviceTyp == "ios"; }
    // BaseURL + "chooseServer?det=android&v=" + the version ("det=ios" on iPhone).
    std::string ConfigurationAddress() const;
    // The shortest decimal text of the version (1.5, 3).
    std::string VersionText() const;

    // The version gate: a version below the platform's minimum shows the
    // dialog, any other creates the socket. Every platform that is not an
    // iPhone is gated as Android.
    void CheckForVersionUpdate();
    // Maintenance at start-up: the removal count-down (when `sec` > 0) and the
    // login scene; no socket.
    void HandleMMode(int sec);
    // The version dialog's buttons (the layout's handler
    // "TennisConfig.OnButtonClick"): "update" opens the store page, anything
    // else (later) creates the socket and closes the dialog.
    void OnButtonClick(const std::string& arg);
    // The "config" envelope: its fields in order; a missing one stops there.
    void OnReceiveConfig(const engine::Json& envelope);

    // Reads one web configuration answer into a fresh ServerConfig and the
    // game server's address; nullopt (with a log line) when it is not a JSON
    // object or lacks a field.
    struct Answer {
        ServerConfig config;
        std::string serverUrl;
    };
    std::optional<Answer> ReadAnswer(std::string_view text) const;

    // A configuration request is running.
    bool isAsking() const { return asking_.running(); }

    // Asks the web configuration again unless a request is running (the end of
    // a maintenance's count-down asks whether it is over).
    void AskAgain();

  private:
    engine::Routine CheckHTTPCall();
    engine::Routine CheckMaintanenceMode();
    void CreateSocket();
    void MaintenanceOver();

    engine::RoutineHandle asking_;
    engine::RoutineHandle watcher_;
};
