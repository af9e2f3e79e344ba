#pragma once
// The connection-problem overlay: an animated network-tower icon with two
// buttons, retry and quick play (offline). Reached as NetworkPreLoader::Inst;
// it lives as long as the UI nodes it was made with (one per scene UI).
//
// Nodes: the overlay's rectangle (given to the constructor, shown at scale 1,
// hidden at scale 0) with, below it, "NwTowerIcon" (an image whose fill amount
// is animated). Its buttons call the handler "NetworkPreLoader.OnButtonClick"
// with "retry" or "quickplay" (named "RetryBtn" and "QuickPlayBtn" in layouts).
//
// The overlay opens on request (ShowConnetionError, or OnNwConnetionSlow by
// scene) and closes only through its buttons, not when the network returns.

#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Node.h"

class NetworkPreLoader : public engine::Object, public engine::Singleton<NetworkPreLoader> {
  public:
    // Finds "NwTowerIcon" below `overlay` (a missing node is a LayoutError) and
    // starts hidden.
    explicit NetworkPreLoader(engine::ui::Node& overlay);
    ~NetworkPreLoader() override;

    engine::ui::Node& trans;        // the overlay's rectangle
    engine::ui::Node& NwTowerIcon;  // the tower image

    // A report that the connection is missing: decides what to show by scene.
    void OnNwConnetionSlow();
    void ShowConnetionError();
    void OnNwConnected();
    // "retry" or "quickplay".
    void OnButtonClick(const std::string& str);

    bool isShown() const { return trans.localScale.x >= 1; }

    // How the overlay reaches the start-up screens (the loading indicator and
    // the loading scene's asset loader). The app points these at them; an unset
    // hook means the screen does not exist.
    struct StartupHooks {
        std::function<bool()> hasLoadingIndicator;
        std::function<void()> showLoadingIndicator;
        std::function<bool()> hasAssetLoader;
        std::function<bool()> isLoadingBarShown;
        std::function<void()> restartAssetLoader;  // its start sequence
    };
    static inline StartupHooks startup;

  private:
    engine::Tween animation_;
    bool splashLogged_ = false;
};
