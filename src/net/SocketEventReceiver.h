#pragma once
// The one place where server messages enter the game (SocketEventReceiver::Inst,
// on the persistent object). It is the only subscriber of the socket session's
// response event: each envelope's code is looked up in the message catalogue,
// its scene guard is tested (lobby = "Menu", match = "TableTennis"), the
// dispatcher's own part of the action runs (small changes of GS, preference
// removals, the "ERROR" line), then the handlers that the code's owner
// registered. A screen registers its handlers when it is created, bound to its
// own lifetime: a destroyed screen is never called, and a message whose owner
// does not exist is dropped with one log line naming the code and the scene.
//
// It also takes the app's trips to the background and back (OnApplicationPause).

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "engine/Object.h"

class SocketEventReceiver : public engine::Object, public engine::Singleton<SocketEventReceiver> {
  public:
    // Gets the whole envelope ("en", "data" and any top-level fields).
    using Handler = std::function<void(const engine::Json& envelope)>;

    SocketEventReceiver();
    ~SocketEventReceiver() override;
    SocketEventReceiver(const SocketEventReceiver&) = delete;
    SocketEventReceiver& operator=(const SocketEventReceiver&) = delete;

    // `handler` takes `code` for as long as `owner` lives. A code may have
    // several owners (one per scene, or a persistent one beside a screen);
    // each live one is called in the order registered.
    void Register(std::string_view code, const engine::Object& owner, Handler handler);
    // Registers with the process's dispatcher, when there is one (a screen made
    // by a test without the persistent object registers nothing).
    static void On(std::string_view code, const engine::Object& owner, Handler handler) {
        if (Inst) Inst->Register(code, owner, std::move(handler));
    }
    // Whether a live owner takes `code` now.
    bool HasOwner(std::string_view code) const;

    // Routes one decrypted envelope.
    void ReceiveData(const engine::Json& envelope);

    // Deletes a preference when present, then saves the store.
    void CheckPrefebRemove(std::string_view key);
    // The account was signed in on another device.
    void CheckAnotherLogin(const engine::Json& envelope);

    // The platform's report of going to the background (true) and back (false).
    void OnApplicationPause(bool isPause);
    void HandleOnAppFocus();
    // What returning to an offline match does: the match's HUD opens its pause
    // screen, for as long as `owner` lives.
    void SetPauseScreenOpener(const engine::Object& owner, std::function<void()> open);

    // The "data" object of an envelope; null when it has none.
    static const engine::Json& Data(const engine::Json& envelope);

    int pc = 0;      // trips to the background that were counted
    int fc = 0;      // returns to the foreground that were counted (one comes at start-up)
    float pt = 0.f;  // real time since start-up when the app last went to the background

  private:
    struct Route {
        engine::Life owner;
        Handler handler;
    };
    // The dispatcher's own part of a code's action; false when the owners'
    // handlers are not to run (their scene's branch does not apply).
    bool RunOwnPart(const std::string& code, const engine::Json& envelope, bool inLobby,
                    bool inMatch);
    // Runs the live handlers of `code`; false when there are none.
    bool RunOwners(const std::string& code, const engine::Json& envelope);
    bool ShouldIgnoreBackground() const;

    std::map<std::string, std::vector<Route>, std::less<>> routes_;
    engine::Life pauseOwner_;
    std::function<void()> openPauseScreen_;
};
