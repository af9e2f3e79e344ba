#pragma once
// The one connection between the client and the game server. Lives on the
// persistent game-data object for the whole process (SocketHandler::Inst).
//
// Start-up: the configuration calls Create once the server address is known ->
// Init 1 s later -> Connect 1 s later -> "open". Every request goes out through
// SendData as an encrypted envelope on "req"; every "res" is decrypted and
// handed to OnSocketResponse. A lost connection ("close" or "error") is
// re-established by the reconnect loop while the game is online and the
// server is not in maintenance; the "open" that follows a close or a
// reconnection attempt raises OnSocketOpenCustomCall with "RLR" (or "FRLR").
// The process's first "open" hands the login to LoginProcess::OnFirstOpen
// (the stored session's "RLR", or the login screen). Each "ping"/"pong" round
// trip is timed for NetworkCheck.
//
// Clocks: the delays of Create, Init and Connect and the close watcher's 2 s
// period are game time (they stand still while the time scale is 0); the
// keep-alive and reconnect loops wait in real time. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/ScreenEvent.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "net/SocketState.h"
#include "net/SocketTransport.h"
#include "protocol/AesCipher.h"

class SocketHandler : public engine::Object, public engine::Singleton<SocketHandler> {
  public:
    // `transport` is the socket.io client (the game passes net::MakeGameSocketClient()).
    explicit SocketHandler(std::unique_ptr<net::SocketTransport> transport);
    ~SocketHandler() override;

    // ---- state ------------------------------------------------------------
    SocketState socketState = SocketState::None;
    std::unique_ptr<net::SocketTransport> socket;
    bool isCanSendRLR = false;    // the next "open" must start a login
    bool isPongReceived = false;  // a "pong" arrived since the last "ping"
    int pingMissCounter = 0;      // keep-alive rounds in a row without a "pong"
    bool isSocketClosed = false;  // a "close" the close watcher has not yet seen

    // Every decrypted response envelope.
    static inline ScreenEvent<engine::Json> OnSocketResponse;
    // An "open" that needs a login: "RLR", or "FRLR" for the social one.
    static inline ScreenEvent<std::string> OnSocketOpenCustomCall;

    // The AES key (32 ASCII characters) and IV (16), from the deployment
    // settings "aes_key" and "aes_iv"; filled when the first SocketHandler is made.
    static inline std::string ENCKEY;
    static inline std::string ENCIV;

    // ---- operations ---------------------------------------------------------
    void Create();
    void Init();
    void Connect();
    void Close();
    bool IsConnected() const { return IsConnectedState(socketState); }
    void SendData(const engine::Json& envelope);
    void SendChatData(const engine::Json& envelope);
    void FBReconnecting();

    static protocol::CipherResult AESEncrypt(std::string_view plainText, std::string_view Key,
                                             std::string_view IV);
    static protocol::CipherResult AESDecrypt(std::string_view cipherText, std::string_view Key,
                                             std::string_view IV);

    // The socket client's events, subscribed by Init: "open", "close", "error",
    // a "res" envelope and a "pong". Each runs on the main thread, in the order
    // the frame loop delivers them.
    void OnResponse(const engine::Json& argument);
    void OnOpen();
    void OnClose();
    void OnError();
    void OnReceivePong();

    // How the session reaches the configuration (TennisConfig): the game server's
    // address (ServerUrl) and whether the server is in maintenance (m_Mode). The
    // app points these at the configuration; unset, the address is "" and there
    // is no maintenance.
    struct ConfigurationHooks {
        std::function<std::string()> serverUrl;
        std::function<bool()> maintenance;
    };
    static inline ConfigurationHooks configuration;

    bool isReconnectLoopRunning() const { return reconnectLoop_.running(); }
    bool isKeepAliveRunning() const { return keepAlive_.running(); }

  private:
    engine::Routine CheckPingTimeOut();
    void CloseAndReConnectCheck();
    engine::Routine CheckAndReConnectSocket();
    void Update();
    bool MayReconnect() const;
    static void LoadKeys();
    static bool KeysUsable();

    engine::RoutineHandle keepAlive_;
    engine::RoutineHandle reconnectLoop_;
    bool subscribed_ = false;
    bool firstOpenSeen_ = false;    // the first "open" of the process has come
    bool keysMissingSaid_ = false;  // the missing keys were logged once
    double pingSentAt_ = 0;         // real time of the last "ping"
    bool pingPending_ = false;      // its "pong" has not come yet
};
