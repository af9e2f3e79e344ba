#include "net/SocketHandler.h"

#include <ctime>
#include <iomanip>
#include <sstream>

#include "core/GS.h"
#include "core/SceneNames.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/services/Settings.h"
#include "net/LoginProcess.h"
#include "net/NetworkCheck.h"
#include "net/NetworkPreLoader.h"
#include "protocol/Envelope.h"
#include "protocol/MessageCatalogue.h"

namespace {

using engine::TimeKind;

std::string LocalDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream out;
    out << std::put_time(&local, "%Y-%m-%d %H:%M:%S");
    return out.str();
}

bool ServerInMaintenance() {
    const auto& hooks = SocketHandler::configuration;
    return hooks.maintenance && hooks.maintenance();
}

std::string ServerAddress() {
    const auto& hooks = SocketHandler::configuration;
    return hooks.serverUrl ? hooks.serverUrl() : "";
}

bool IsOnline() {
    return GS::Inst && GS::Inst->gameMode == GameMode::Online;
}

}  // namespace

SocketHandler::SocketHandler(std::unique_ptr<net::SocketTransport> transport)
    : socket(std::move(transport)) {
    LoadKeys();
    engine::OnUpdate(*this, [this] { Update(); });
}

SocketHandler::~SocketHandler() = default;

// An offline game never needs the keys: they are only read here, and their
// absence is said once a connection is asked for (Connect).
void SocketHandler::LoadKeys() {
    if (!ENCKEY.empty() && !ENCIV.empty()) return;
    ENCKEY = engine::Settings::GetString("aes_key");
    ENCIV = engine::Settings::GetString("aes_iv");
}

bool SocketHandler::KeysUsable() {
    return ENCKEY.size() == protocol::AesCipher::kKeyLength &&
           ENCIV.size() == protocol::AesCipher::kIvLength;
}

// ---- set-up -------------------------------------------------------------------

void SocketHandler::Create() {
    // A second Create (or one while a retry is pending) replaces the pending steps
    // instead of starting a second chain.
    engine::CancelInvoke(*this, "Create");
    engine::CancelInvoke(*this, "Init");
    if (NetworkCheck::IsInternetConnection()) {
        socketState = SocketState::None;
        socket->SetAddress(ServerAddress());
        socket->SetUpWS();
        engine::Invoke(*this, "Init", 1.0f, [this] { Init(); });
    } else {
        engine::Invoke(*this, "Create", 1.0f, [this] { Create(); });
    }
}

void SocketHandler::Init() {
    if (!subscribed_) {
        subscribed_ = true;
        socket->On("open", [this](const engine::Json&) { OnOpen(); });
        socket->On("error", [this](const engine::Json&) { OnError(); });
        socket->On("close", [this](const engine::Json&) { OnClose(); });
        socket->On(std::string(protocol::events::kRes),
                   [this](const engine::Json& argument) { OnResponse(argument); });
        socket->On(std::string(protocol::events::kPong),
                   [this](const engine::Json&) { OnReceivePong(); });
    }
    // The loops run for the life of the object: a second Init does not double them.
    if (!keepAlive_.running()) keepAlive_ = engine::StartRoutine(*this, CheckPingTimeOut());
    engine::CancelInvoke(*this, "Connect");
    engine::Invoke(*this, "Connect", 1.0f, [this] { Connect(); });
    if (!engine::IsInvoking(*this, "CloseAndReConnectCheck")) {
        engine::InvokeRepeating(*this, "CloseAndReConnectCheck", 1.0f, 2.0f,
                                [this] { CloseAndReConnectCheck(); });
    }
}

void SocketHandler::Connect() {
    if (IsConnected()) return;
    if (!KeysUsable() && !keysMissingSaid_) {
        keysMissingSaid_ = true;
        engine::log::Warning(
            "socket: online play is not set up: the settings \"aes_key\" (32 characters) and "
            "\"aes_iv\" (16) are missing or of the wrong length, so requests cannot be "
            "encrypted");
    }
    // The game becomes Online when the connection opens (OnOpen), not when it
    // is asked for: a refused one leaves the lobby offline, with its profile.
    socket->Connect();
}

void SocketHandler::Close() {
    if (!IsConnected()) return;
    socket->ClearSid();
    socket->Close();
}

void SocketHandler::FBReconnecting() {
    Close();
    if (LoginProcess::Inst) LoginProcess::Inst->LastCallFB = true;
}

// ---- sending --------------------------------------------------------------------

void SocketHandler::SendData(const engine::Json& envelope) {
    engine::log::Info(
        "<color=blue>SEND : </color> : " + engine::json::Print(protocol::MaskedForLog(envelope)) +
        "Time => " + LocalDateTime());
    protocol::CipherResult sealed = AESEncrypt(engine::json::Print(envelope), ENCKEY, ENCIV);
    if (!sealed.ok()) {
        engine::log::Error("socket: request not sent: " + sealed.error);
        return;
    }
    socket->Emit(std::string(protocol::events::kReq), engine::Json{{"data", sealed.text}});
}

void SocketHandler::SendChatData(const engine::Json& envelope) {
    socket->Emit(std::string(protocol::events::kChat), envelope);
}

protocol::CipherResult SocketHandler::AESEncrypt(std::string_view plainText, std::string_view Key,
                                                 std::string_view IV) {
    return protocol::AesCipher::AESEncrypt(plainText, Key, IV);
}

protocol::CipherResult SocketHandler::AESDecrypt(std::string_view cipherText, std::string_view Key,
                                                 std::string_view IV) {
    return protocol::AesCipher::AESDecrypt(cipherText, Key, IV);
}

// ---- the client's events ----------------------------------------------------------

void SocketHandler::OnResponse(const engine::Json& argument) {
    socketState = SocketState::Running;
    // A bad "res" is dropped with a log line; the connection stays.
    if (!argument.is_object() || !argument.contains("data")) {
        engine::log::Warning("socket: \"res\" without \"data\" dropped");
        return;
    }
    protocol::CipherResult plain = AESDecrypt(engine::json::Text(argument["data"]), ENCKEY, ENCIV);
    if (!plain.ok()) {
        engine::log::Warning("socket: \"res\" dropped: " + plain.error);
        return;
    }
    std::optional<engine::Json> envelope = engine::json::Parse(plain.text, "\"res\" envelope");
    if (!envelope) return;
    engine::log::Info("<color=blue>RECEIVE : </color>" +
                      engine::json::Print(protocol::MaskedForLog(*envelope)));
    OnSocketResponse.Raise(*envelope);
}

void SocketHandler::OnOpen() {
    engine::log::Info("socket open");
    socketState = SocketState::Open;
    // An offline match being played stays offline; its lobby is online again.
    GS* gs = GS::Inst;
    if (gs && gs->GetCurrentScene() != scene::TableTennis) gs->gameMode = GameMode::Online;
    if (!firstOpenSeen_) {
        // The process's first connection, also after refused attempts: sign the
        // stored session in, or offer the login screen.
        firstOpenSeen_ = true;
        isCanSendRLR = false;
        if (LoginProcess::Inst) LoginProcess::Inst->OnFirstOpen();
        return;
    }
    if (!isCanSendRLR) return;
    firstOpenSeen_ = true;
    isCanSendRLR = false;
    std::string kind = "RLR";
    if (LoginProcess::Inst && LoginProcess::Inst->LastCallFB) {
        kind = "FRLR";
        LoginProcess::Inst->LastCallFB = false;
        engine::log::Info("FBCall");
    }
    OnSocketOpenCustomCall.Raise(kind);
}

void SocketHandler::OnClose() {
    engine::log::Info("socket close");
    isSocketClosed = true;
    isCanSendRLR = true;
    socketState = SocketState::Close;
}

void SocketHandler::OnError() {
    engine::log::Info("socket error");
    socketState = SocketState::Error;
}

void SocketHandler::OnReceivePong() {
    socketState = SocketState::Running;
    isPongReceived = true;
    // Only the answer to our own ping is a round trip.
    if (pingPending_) {
        pingPending_ = false;
        NetworkCheck::Measured(
            static_cast<float>(engine::Time::realtimeSinceStartup() - pingSentAt_));
    }
}

// ---- loops -------------------------------------------------------------------------

engine::Routine SocketHandler::CheckPingTimeOut() {
    co_await engine::WaitRealSeconds(5);
    for (;;) {
        if (IsConnected()) {
            isPongReceived = false;
            pingSentAt_ = engine::Time::realtimeSinceStartup();
            pingPending_ = true;
            socket->Emit(std::string(protocol::events::kPing), engine::Json());
            co_await engine::WaitRealSeconds(3);
            if (isPongReceived) {
                pingMissCounter = 0;
            } else if (++pingMissCounter > 3) {
                // The fourth silent round: give the connection up; the "close"
                // that follows starts the reconnection.
                pingMissCounter = 0;
                Close();
            }
        } else {
            co_await engine::WaitRealSeconds(1);
        }
    }
}

void SocketHandler::CloseAndReConnectCheck() {
    if (!isSocketClosed) return;
    isSocketClosed = false;
    if (!reconnectLoop_.running()) {
        reconnectLoop_ = engine::StartRoutine(*this, CheckAndReConnectSocket());
    }
}

bool SocketHandler::MayReconnect() const {
    // Before any mode is chosen (the first connection was refused) the game
    // goes on trying; an offline match or tournament choice stops it.
    const bool wanted = IsOnline() || (GS::Inst && GS::Inst->gameMode == kNoGameMode);
    return (socketState == SocketState::Close || socketState == SocketState::Error) && wanted &&
           !ServerInMaintenance();
}

engine::Routine SocketHandler::CheckAndReConnectSocket() {
    for (;;) {
        if (!MayReconnect()) {
            co_await engine::WaitRealSeconds(1);
            continue;
        }
        co_await engine::WaitRealSeconds(0.5f);
        // Checked again: the player may have chosen offline play meanwhile.
        if (MayReconnect() && NetworkCheck::IsInternetConnection()) {
            socketState = SocketState::Connecting;
            isCanSendRLR = true;
            Connect();
        }
        co_await engine::WaitRealSeconds(2);
    }
}

void SocketHandler::Update() {
    if ((socketState == SocketState::Close || socketState == SocketState::Error) &&
        NetworkPreLoader::Inst && !NetworkCheck::IsInternetConnection()) {
        NetworkPreLoader::Inst->OnNwConnetionSlow();
    }
}
