#include "app/SceneCatalog.h"

#include <filesystem>

#include "app/AutomationState.h"
#include "app/LoadingScene.h"
#include "app/LoginScene.h"
#include "app/MenuScene.h"
#include "app/SplashScene.h"
#include "app/WaitingScene.h"
#include "core/GS.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/services/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "lifecycle/FullMatchScene.h"

namespace app {

namespace {

template <class S, class... Args>
engine::SceneManager::Factory Make(Args... args) {
    return [=] { return std::make_unique<S>(args...); };
}

}  // namespace

std::string AssetsFolder() {
    std::string configured = engine::Settings::GetString("assets_dir");
    if (!configured.empty()) return configured;
    return TT_ASSETS_DIR;
}

void RegisterScenes(engine::SceneManager& scenes, const Options& options) {
    engine::ui::Layout::SetFolder(AssetsFolder() + "/layouts");
    scenes.Register("Splash", Make<SplashScene>());
    scenes.Register("Loading", Make<LoadingScene>());
    scenes.Register("Wait", Make<WaitingScene>());
    scenes.Register("Login", Make<LoginScene>());
    scenes.Register("Menu", Make<MenuScene>());
    scenes.Register("TableTennis", Make<FullMatchScene>());
    // The built-in player, when switched on, takes the local side of every match.
    scenes.OnSceneLoaded(engine::Object::Process(), [](const std::string& name) {
        if (name == TableTennisScene::kName && AutoplayOn() && TableTennisScene::Inst)
            AttachAutoplay(*TableTennisScene::Inst);
    });

    if (options.quickMatchGames > 0) {
        // Quick play: once the lobby has opened the first time, set up an
        // offline match against the robot and go to the table, the player serving.
        int games = options.quickMatchGames;
        auto pending = std::make_shared<bool>(true);
        scenes.OnSceneLoaded(engine::Object::Process(), [games, pending](const std::string& name) {
            if (name != "Menu" || !*pending || !GS::Inst) return;
            *pending = false;
            GS& gs = *GS::Inst;
            gs.Gameset = games;
            gs.gameInfo.Gameset = games;  // the rules end the match by this count
            gs.StartNewMatch(GameMode::Offline, games, 0);
            gs.curInningInfo.isMyService = true;
            gs.LoadNextScene("TableTennis");
        });
    }
}

}  // namespace app
