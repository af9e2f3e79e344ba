#include "net/TennisConfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/GS.h"
#include "core/PreferenceKeys.h"
#include "core/SceneNames.h"
#include "core/ScreenNames.h"
#include "core/SessionConstants.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/services/Application.h"
#include "engine/services/Http.h"
#include "engine/services/Settings.h"
#include "engine/ui/Handlers.h"
#include "net/LoginProcess.h"
#include "net/NetworkCheck.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "net/TimerController.h"
#include "net/VersionUpdate.h"

namespace {

constexpr std::string_view kSocketPath = "/socket.io/?EIO=4&transport=websocket";

template <class Enum>
Enum EnumSetting(std::string_view name, int count) {
    int value = engine::Settings::GetInt(name);
    if (value < 0 || value >= count) {
        engine::log::Error("configuration: the setting \"" + std::string(name) + "\" is " +
                           std::to_string(value) + ", not 0 to " + std::to_string(count - 1) +
                           "; 0 is used");
        value = 0;
    }
    return static_cast<Enum>(value);
}

std::string WithSlash(std::string base) {
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

// ---- the maintenance count-downs (TimerController's) ----

// Whether the removal count-down already runs in step with `sec` seconds (a
// second either way): asked again during maintenance, the server's remaining
// time then leaves the count-down as it is.
bool RemovalTimerInStep(int sec) {
    if (!TimerController::Inst || !TimerController::Inst->isRunningMMR) return false;
    const auto left = TimerController::Inst->MMRTimeSpan.count();
    return left >= sec - 1 && left <= sec + 1;
}

// The removal count-down starts again from `sec` seconds.
void RestartRemovalTimer(int sec) {
    if (!TimerController::Inst) return;
    TimerController::Inst->StopMModeTimer();
    TimerController::Inst->StartMMRTimer(sec);
}

void StopRemovalTimer() {
    if (TimerController::Inst) TimerController::Inst->StopMModeTimer();
}

// "config" announced a maintenance: the notice count-down starts from its
// "MAINTAINANCE_DATA", unless it already runs.
void PassConfigToNoticeTimer(const engine::Json& data) {
    if (TimerController::Inst && !TimerController::Inst->isRunningMMN)
        TimerController::Inst->OnReceiveConfig(data);
}

}  // namespace

TennisConfig::TennisConfig() {
    Version = engine::Settings::GetFloat("version", 1.0f);
    serverType = EnumSetting<ServerType>("server_type", 3);
    connType = EnumSetting<ConnectionType>("connection_type", 2);
    RateME_Android = engine::Settings::GetString("rate_me_android");
    RateME_iOS = engine::Settings::GetString("rate_me_ios");
    MoreApps_Android = engine::Settings::GetString("more_apps_android");
    MoreApps_iOS = engine::Settings::GetString("more_apps_ios");
    allserver = {engine::Settings::GetString("web_config_url_live"),
                 engine::Settings::GetString("web_config_url_dev"),
                 engine::Settings::GetString("web_config_url_local")};
    BaseURL = WithSlash(allserver[static_cast<int>(serverType)]);
    SetDeviceType();
    connectionTYP = connType == ConnectionType::ChooseServer ? "Dev" : "Local";
    CoinTimerInterval = prefs::GetInt(prefs::RTI);

    // Pictures without "https" in their address come from the base address the
    // server sends, for as long as this configuration exists.
    SessionConstants::pictureBaseAddress = [] {
        return TennisConfig::Inst ? TennisConfig::Inst->S3URL : std::string();
    };
    SocketEventReceiver::On("config", *this,
                            [this](const engine::Json& envelope) { OnReceiveConfig(envelope); });
    engine::ui::Handlers::Register(*this, "TennisConfig.OnButtonClick",
                                   [this](const std::string& arg) { OnButtonClick(arg); });
}

TennisConfig::~TennisConfig() {
    if (TennisConfig::Inst == this) SessionConstants::pictureBaseAddress = nullptr;
}

void TennisConfig::SetDeviceType() {
    deviceTyp = engine::Settings::GetString("platform") == "iphone" ? "ios" : "android";
    engine::log::Info("<Color=blue>" + deviceTyp + "</Color>");
}

void TennisConfig::Start() {
    // A build without a server to ask plays offline, quietly.
    const bool chooseServer = connType == ConnectionType::ChooseServer;
    if (chooseServer ? BaseURL.empty() : engine::Settings::GetString("game_server_url").empty()) {
        engine::log::Info(chooseServer ? "configuration: no web configuration address "
                                         "(web_config_url_*); the game plays offline"
                                       : "configuration: no game_server_url; the game plays "
                                         "offline");
        return;
    }
    if (!asking_.running() && ServerUrl.empty())
        asking_ = engine::StartRoutine(*this, CheckHTTPCall());
    if (!watcher_.running()) watcher_ = engine::StartRoutine(*this, CheckMaintanenceMode());
}

std::string TennisConfig::VersionText() const {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, Version);
    return error == std::errc() ? std::string(text, end) : "0";
}

std::string TennisConfig::ConfigurationAddress() const {
    return BaseURL + (IsIPhone() ? "chooseServer?det=ios&v=" : "chooseServer?det=android&v=") +
           VersionText();
}

// ---- the configuration routine --------------------------------------------------

std::optional<TennisConfig::Answer> TennisConfig::ReadAnswer(std::string_view text) const {
    std::optional<engine::Json> parsed = engine::json::Parse(text, "the web configuration");
    if (!parsed) return std::nullopt;
    if (!parsed->is_object()) {
        engine::log::Warning("configuration: the web configuration is not a JSON object");
        return std::nullopt;
    }
    Answer answer;
    ServerConfig& config = answer.config;
    std::string host, port;
    engine::json::FieldReader read(*parsed, "chooseServer");
    read.Get("host", host) && read.Get("port", port);
    if (IsIPhone()) {
        read.Get("IV", config.IV) && read.Get("IFDNV", config.IFDNV);
    } else {
        read.Get("AV", config.AV) && read.Get("AFDNV", config.AFDNV);
    }
    read.Get("RemoveAfter", config.removeAfter) && read.Get("m_mode", config.m_Mode);
    if (!read.ok()) return std::nullopt;
    answer.serverUrl = "wss://" + host + ":" + port + std::string(kSocketPath);
    return answer;
}

engine::Routine TennisConfig::CheckHTTPCall() {
    if (connectionTYP != "Dev") {
        ServerUrl = engine::Settings::GetString("game_server_url");
        engine::log::Info("URL :" + ServerUrl);
        co_await engine::WaitRealSeconds(kFixedAddressDelaySeconds);
        CreateSocket();
        co_return;
    }
    float damagedDelay = kRetrySeconds;
    for (;;) {
        const std::string address = ConfigurationAddress();
        engine::log::Info("URL>>>" + address);
        // Shared with the completion, which may outlive this frame if the
        // routine is stopped while the request is out.
        auto reply = std::make_shared<std::optional<engine::HttpResult>>();
        if (engine::Http::Current()) {
            engine::Http::Get(address, *this,
                              [reply](engine::HttpResult result) { *reply = std::move(result); });
            // A named awaiter: GCC 12 destroys a temporary one twice, and this
            // condition owns a shared pointer (see engine/Routine.h).
            auto answered = engine::WaitUntil([reply] { return reply->has_value(); });
            co_await answered;
        } else {
            engine::log::Error("configuration: no HTTP client; the web configuration is not asked");
            *reply = engine::HttpResult::Failure("no HTTP client");
        }
        const engine::HttpResult& result = **reply;
        if (result.body.find("host") == std::string::npos) {
            // No answer or an error page: asked again every second, silently.
            co_await engine::WaitRealSeconds(kRetrySeconds);
            continue;
        }
        std::optional<Answer> answer = ReadAnswer(result.body);
        if (!answer) {
            // An answer that names a host but cannot be used: asked again, less
            // and less often, rather than leaving the client without a server.
            engine::log::Warning("configuration: unusable answer; asking again in " +
                                 std::to_string(static_cast<int>(damagedDelay)) + " s");
            co_await engine::WaitRealSeconds(damagedDelay);
            damagedDelay = std::min(damagedDelay * 2, kLongestRetrySeconds);
            continue;
        }
        const bool wasInMaintenance = _serverConfig.m_Mode;
        _serverConfig = answer->config;
        ServerUrl = answer->serverUrl;
        engine::log::Info("server url:" + ServerUrl);
        if (_serverConfig.m_Mode) {
            HandleMMode(_serverConfig.removeAfter);
        } else {
            if (wasInMaintenance) MaintenanceOver();
            CheckForVersionUpdate();
        }
        co_return;
    }
}

void TennisConfig::CreateSocket() {
    if (!SocketHandler::Inst) return;
    // After a maintenance that began while connected, the connection is kept:
    // the player is signed in on it again instead.
    if (SocketHandler::Inst->IsConnected()) {
        if (LoginProcess::Inst) LoginProcess::Inst->SignInAgain();
        return;
    }
    SocketHandler::Inst->Create();
}

void TennisConfig::CheckForVersionUpdate() {
    const bool iPhone = IsIPhone();
    const float lowest = iPhone ? _serverConfig.IV : _serverConfig.AV;
    const bool mandatory = iPhone ? _serverConfig.IFDNV : _serverConfig.AFDNV;
    if (Version >= lowest) {
        CreateSocket();
        return;
    }
    if (VersionUpdate::Inst) {
        VersionUpdate::Inst->Show(mandatory);
    } else if (mandatory) {
        engine::log::Error(
            "configuration: a newer version is required and the version dialog "
            "is missing; the game stays offline");
    } else {
        engine::log::Warning("configuration: a newer version is available (no version dialog)");
        CreateSocket();
    }
}

void TennisConfig::OnButtonClick(const std::string& arg) {
    if (arg == "update") {
        engine::Application::OpenURL(IsIPhone() ? RateME_iOS : RateME_Android);
        return;
    }
    CreateSocket();
    if (VersionUpdate::Inst) VersionUpdate::Inst->Hide();
}

// ---- maintenance ------------------------------------------------------------------

void TennisConfig::HandleMMode(int sec) {
    engine::CancelInvoke(*this, "RemovalEnded");
    if (sec > 0) {
        if (!RemovalTimerInStep(sec)) {
            engine::log::Info("maintance");
            RestartRemovalTimer(sec);
        }
        // Once the server's removal time is up, the configuration is asked at
        // once instead of waiting for the next watch.
        engine::Invoke(
            *this, "RemovalEnded", static_cast<float>(sec), [this] { AskAgain(); },
            engine::TimeKind::Real);
    }
    if (!GS::Inst) return;
    // Asked again during maintenance, the login scene is already there (or on
    // its way): it is not loaded a second time.
    const bool loginShown =
        GS::Inst->GetCurrentScene() == scene::Login ||
        (GS::Inst->GetCurrentScene() == scene::Wait && GS::Inst->NextScene == scene::Login);
    if (!loginShown) GS::Inst->LoadNextScene(scene::Login);
    TennisEventManager::OpenScreen(screen::Maintenance);
}

void TennisConfig::MaintenanceOver() {
    engine::CancelInvoke(*this, "RemovalEnded");
    engine::log::Info("configuration: the maintenance is over");
    StopRemovalTimer();
    // The maintenance screen closes and the login screen opens.
    TennisEventManager::OpenScreen(screen::None);
}

void TennisConfig::AskAgain() {
    if (asking_.running()) return;
    asking_ = engine::StartRoutine(*this, CheckHTTPCall());
}

engine::Routine TennisConfig::CheckMaintanenceMode() {
    for (;;) {
        co_await engine::WaitRealSeconds(kMaintenanceWatchSeconds);
        if (!_serverConfig.m_Mode) continue;
        if (!NetworkCheck::IsInternetConnection()) {
            isCanCheckHTTPCall = true;
            continue;
        }
        // Every watch while the server is in maintenance asks again, so its end
        // is seen without the network having to drop first.
        isCanCheckHTTPCall = false;
        AskAgain();
    }
}

// ---- the "config" message -----------------------------------------------------------

void TennisConfig::OnReceiveConfig(const engine::Json& envelope) {
    const engine::Json& data = SocketEventReceiver::Data(envelope);
    engine::json::FieldReader read(data, "config");
    std::string maintenance;
    if (!read.Get("MAINTAINANCE_MODE", maintenance)) return;
    if (maintenance == "true") PassConfigToNoticeTimer(data);
    if (!read.Get("S3_URL", S3URL)) return;
    int coinTimer = 0;
    if (!read.Get("COINS_COLLECTTIMER", coinTimer)) return;
    CoinTimerInterval = coinTimer;
    // The next start uses it before any "config" has arrived.
    if (prefs::SetInt(prefs::RTI, coinTimer)) prefs::Save();
    if (!read.Get("TIME_INTERVAL_COINS", TimeIntervalCoin) ||
        !read.Get("COINS_COLLECTCOUNT", MaxCoinsToGain) || !read.Get("REF_COINS", Reference_coin) ||
        !read.Get("RATEME_ANDROID", RateME_Android) || !read.Get("RATEME_IOS", RateME_iOS) ||
        !read.Get("MOREAPP_ANDROID", MoreApps_Android) || !read.Get("MOREAPP_IOS", MoreApps_iOS) ||
        !read.Get("DAILY_BONUS_RACKET", dailyRacket))
        return;
    if (!read.Get("Robot_speed", SessionConstants::robot_speed)) return;
    bool tournaments = false;
    if (!read.Get("TOURNAMENT_PLAY", tournaments)) return;
    if (GS::Inst) GS::Inst->is_rate_tournament = tournaments;
    float racketPrice = 0;
    if (!read.Get("ONE_RACKTE_COST", racketPrice)) return;
    // The price divides the coin balance: one that is not above zero is refused.
    if (!(racketPrice > 0) || !std::isfinite(racketPrice)) {
        engine::log::Warning("config: \"ONE_RACKTE_COST\" " + std::to_string(racketPrice) +
                             " is not a price; the previous one stays");
    } else if (GS::Inst) {
        GS::Inst->MagicRacketValue = racketPrice;
    }
    read.Get("ADD_POSSIBILITY", AdsProbability);
}
