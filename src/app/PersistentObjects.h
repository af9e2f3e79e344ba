#pragma once
// The persistent game-data object: the process-wide singletons that exist from
// the first scene to the end of the process and survive every scene change.
// Created in dependency order, destroyed in reverse.
//
// It also holds the UI every scene shares, on two canvases of its own:
//   "Overlay" (sort order kOverlaySortOrder, above every scene's UI): the
//     version dialog (VersionUpdate), the loading indicator (Loading) and the
//     connection overlay (NetworkPreLoader);
//   "Transition" (kTransitionSortOrder, over the 3D view and under every
//     scene's UI): the pause screen's two strips (UITransition).
// A layout file that lacks their nodes is logged and leaves that singleton
// out (Inst stays null, which its callers check); the game goes on.

#include <memory>

class GS;
class Loading;
class LoginProcess;
class NetworkCheck;
class SocketEventManager;
class NetworkPreLoader;
class SocketEventReceiver;
class SocketHandler;
class SocialLogin;
class TennisConfig;
class TimerController;
class UITransition;
class VersionUpdate;

namespace engine::ui {
class Canvas;
}

namespace audio {
class AudioDevice;
class SoundManager;
}  // namespace audio

namespace app {

class PersistentObjects {
  public:
    static constexpr int kOverlaySortOrder = 100;
    static constexpr int kTransitionSortOrder = -100;

    // `audio` plays the game's sound (a silent device when headless).
    explicit PersistentObjects(std::unique_ptr<audio::AudioDevice> audio);
    ~PersistentObjects();
    PersistentObjects(const PersistentObjects&) = delete;
    PersistentObjects& operator=(const PersistentObjects&) = delete;

    engine::ui::Canvas& overlay() { return *overlay_; }
    engine::ui::Canvas& transition() { return *transition_; }

  private:
    void CreateSharedUi();
    void ConnectSharedUi();

    std::unique_ptr<GS> gs_;
    std::unique_ptr<NetworkCheck> networkCheck_;
    std::unique_ptr<SocketHandler> socket_;
    std::unique_ptr<SocketEventReceiver> receiver_;
    std::unique_ptr<SocketEventManager> requests_;
    std::unique_ptr<LoginProcess> login_;  // after the dispatcher: it registers there
    std::unique_ptr<TimerController> timers_;
    std::unique_ptr<TennisConfig> config_;
    std::unique_ptr<audio::AudioDevice> audio_;
    std::unique_ptr<audio::SoundManager> sound_;
    std::unique_ptr<SocialLogin> socialLogin_;
    std::unique_ptr<engine::ui::Canvas> overlay_;
    std::unique_ptr<engine::ui::Canvas> transition_;
    std::unique_ptr<Loading> loading_;
    std::unique_ptr<NetworkPreLoader> connectionOverlay_;
    std::unique_ptr<VersionUpdate> versionDialog_;
    std::unique_ptr<UITransition> uiTransition_;
};

}  // namespace app
