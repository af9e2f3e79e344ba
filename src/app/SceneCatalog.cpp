#include "app/SceneCatalog.h"

#include <filesystem>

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

namespace app {

namespace {

// A scene that shows its layout and nothing else: the scenes whose screens
// have not been built yet open this way, so every scene change still works.
class PlainScene : public engine::Scene {
public:
    explicit PlainScene(std::string name) : name_(std::move(name)) {}
    void Build() override {
        canvas_ = std::make_unique<engine::ui::Canvas>(engine::ui::Layout::LoadScene(name_));
    }

private:
    std::string name_;
    std::unique_ptr<engine::ui::Canvas> canvas_;
};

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
    scenes.Register("TableTennis", Make<PlainScene>(std::string("TableTennis")));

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
            gs.StartNewMatch(GameMode::Offline, games, 0);
            gs.curInningInfo.isMyService = true;
            gs.LoadNextScene("TableTennis");
        });
    }
}

}  // namespace app
