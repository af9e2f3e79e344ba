/*
 * Shows and hides an overlay by scaling its root node, with an endless fill animation on the icon
 * while it is shown. A report of a bad connection is routed by scene: the splash screen only logs
 * it, the loading scene may open the overlay, and an online menu or match gets either the loading
 * indicator or the overlay. Both buttons close the overlay and clear the shared Reconnect flag.
 * Retry can then restart the asset loader, while quick play goes to the menu offline.
 */
#include "net/NetworkPreLoader.h"

#include "core/GS.h"
#include "core/SceneNames.h"
#include "core/SessionConstants.h"
#include "engine/Log.h"
#include "engine/ui/Handlers.h"

namespace {

bool Call(const std::function<bool()>& hook) {
    return hook && hook();
}

engine::ui::Node& RequireIcon(engine::ui::Node& overlay) {
    engine::ui::Node& icon = overlay.Require("NwTowerIcon");
    // Guarantees an image, because the constructor, ShowConnetionError and OnNwConnected
    // dereference it without a test.
    if (!icon.image) {
        engine::log::Error("NetworkPreLoader: \"NwTowerIcon\" has no image; a radial fill is used");
        icon.image.emplace();
        icon.image->fillMethod = engine::ui::FillMethod::Radial360;
    }
    return icon;
}

}  // namespace

NetworkPreLoader::NetworkPreLoader(engine::ui::Node& overlay)
    : trans(overlay), NwTowerIcon(RequireIcon(overlay)) {
    trans.localScale = engine::Vec3{0, 0, 0};
    NwTowerIcon.image->fillAmount = 0;
    engine::ui::Handlers::Register(*this, "NetworkPreLoader.OnButtonClick",
                                   [this](const std::string& arg) { OnButtonClick(arg); });
}

NetworkPreLoader::~NetworkPreLoader() {
    animation_.Cancel();
}

void NetworkPreLoader::OnNwConnetionSlow() {
    std::string scene = GS::Inst ? GS::Inst->GetCurrentScene() : "";
    if (scene == scene::Splash) {
        // Reported every frame while the socket is down: logged once per visit.
        if (!splashLogged_) engine::log::Info("Splash Screen Does nnot have connected socket !!!");
        splashLogged_ = true;
        return;
    }
    splashLogged_ = false;
    if (scene == scene::Loading) {
        if (Call(startup.hasAssetLoader) && !Call(startup.isLoadingBarShown)) ShowConnetionError();
        return;
    }
    bool online = GS::Inst && GS::Inst->gameMode == GameMode::Online;
    if ((scene == scene::Menu || scene == scene::TableTennis) && online) {
        // The indicator comes first; once Reconnect is set, or when there is no indicator, the
        // overlay opens instead.
        if (Call(startup.hasLoadingIndicator) && !SessionConstants::Reconnect) {
            if (startup.showLoadingIndicator) startup.showLoadingIndicator();
        } else {
            ShowConnetionError();
        }
    }
}

void NetworkPreLoader::ShowConnetionError() {
    if (isShown()) return;  // already open: one animation
    trans.localScale = engine::Vec3{1, 1, 1};
    NwTowerIcon.image->fillAmount = 0;
    engine::ui::Node* icon = &NwTowerIcon;
    // Owned by the icon node: if it goes first, the animation goes with it.
    animation_ = engine::Tween::Value(*icon, icon, 0, 1, 1.5f,
                                      [icon](float value) {
                                          // The image is optional, so each step of the animation
                                          // tests for it again.
                                          if (icon->image) icon->image->fillAmount = value;
                                      })
                     .setEase(engine::Ease::InOutSine)
                     .setLoopPingPong(-1)
                     .setIgnoreTimeScale(true);
}

void NetworkPreLoader::OnNwConnected() {
    trans.localScale = engine::Vec3{0, 0, 0};
    // Cancelled before the fill is reset, so the endless animation cannot write over the zero.
    animation_.Cancel();
    NwTowerIcon.image->fillAmount = 0;
}

void NetworkPreLoader::OnButtonClick(const std::string& str) {
    if (str == "retry") {
        // Hidden first: ShowConnetionError returns early while the overlay is shown, so a later
        // report could not restart it.
        OnNwConnected();
        if (GS::Inst && GS::Inst->GetCurrentScene() == scene::Loading &&
            startup.restartAssetLoader) {
            startup.restartAssetLoader();
        }
        SessionConstants::Reconnect = false;
    } else if (str == "quickplay") {
        SessionConstants::Reconnect = false;
        // Closed as well: offline, nothing would ever close it again.
        OnNwConnected();
        if (GS::Inst) {
            GS::Inst->LoadNextScene(scene::Menu);
            GS::Inst->gameMode = GameMode::Offline;
        }
    } else {
        engine::log::Warning("NetworkPreLoader: unknown button \"" + str + "\"");
    }
}
