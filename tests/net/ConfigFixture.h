#pragma once
// The socket session's fixture plus what the configuration works with: the
// dispatcher, a preference store, a fake HTTP client, an address opener, the
// six scenes (empty), and the version dialog over a node tree of its own. The
// session's hooks point at the configuration, as the app points them.
// TennisConfig itself is made by the test (MakeConfig), after its settings.

#include <memory>
#include <string>

#include "engine/SceneManager.h"
#include "engine/services/Application.h"
#include "engine/services/FakeHttp.h"
#include "engine/services/Http.h"
#include "engine/services/MemoryPreferences.h"
#include "engine/services/Preferences.h"
#include "engine/ui/Node.h"
#include "net/SessionFixture.h"
#include "net/SocketEventReceiver.h"
#include "net/TennisConfig.h"
#include "net/VersionUpdate.h"

namespace nettest {

class ConfigFixture : public SessionFixture {
  protected:
    static constexpr const char* kBase = "https://cfg.test/";
    static constexpr const char* kAnswerAddress = "https://cfg.test/chooseServer?det=android&v=1.5";

    void SetUp() override {
        SessionFixture::SetUp();
        engine::Preferences::SetCurrent(&store);
        engine::Http::SetCurrent(&http);
        engine::Application::SetOpener(&opener);
        receiver = std::make_unique<SocketEventReceiver>();
        for (const char* name : {"Splash", "Loading", "Wait", "Login", "Menu", "TableTennis"}) {
            engine::SceneManager::Inst->Register(name,
                                                 [] { return std::make_unique<engine::Scene>(); });
        }
        engine::SceneManager::Inst->LoadScene("Loading");
        runtime.Frame(kFrame);
        SocketHandler::configuration.serverUrl = [] {
            return TennisConfig::Inst ? TennisConfig::Inst->ServerUrl : std::string();
        };
        SocketHandler::configuration.maintenance = [] {
            return TennisConfig::Inst && TennisConfig::Inst->_serverConfig.m_Mode;
        };
        BuildDialog();
    }

    void TearDown() override {
        config.reset();
        dialog.reset();
        dialogRoot.reset();
        receiver.reset();
        engine::Application::SetOpener(nullptr);
        engine::Http::SetCurrent(nullptr);
        engine::Preferences::SetCurrent(nullptr);
        SessionFixture::TearDown();
    }

    // The settings of a development build asking `kBase`, plus `extra`.
    static engine::Json Settings(const engine::Json& extra = engine::Json::object()) {
        engine::Json values = {{"aes_key", kTestKey},
                               {"aes_iv", kTestIv},
                               {"version", 1.5},
                               {"server_type", 1},
                               {"connection_type", 0},
                               {"web_config_url_dev", kBase},
                               {"rate_me_android", "https://store.test/android"},
                               {"rate_me_ios", "https://store.test/ios"}};
        for (auto& [key, value] : extra.items()) values[key] = value;
        return values;
    }

    void MakeConfig(const engine::Json& settings = Settings()) {
        config.reset();
        engine::Settings::Reset(settings);
        config = std::make_unique<TennisConfig>();
    }

    // A whole answer of the web configuration, with `changes` over it (a null
    // value removes the field).
    static std::string Answer(const engine::Json& changes = engine::Json::object()) {
        engine::Json answer = {{"host", "game.test"}, {"port", "3000"}, {"AV", 1.0},
                               {"IV", 1.0},           {"AFDNV", false}, {"IFDNV", false},
                               {"RemoveAfter", 0},    {"m_mode", false}};
        for (auto& [key, value] : changes.items()) {
            if (value.is_null())
                answer.erase(key);
            else
                answer[key] = value;
        }
        return engine::json::Print(answer);
    }

    // Whether SocketHandler::Create has run (it prepares the WebSocket at once).
    bool SocketCreated() const { return fake->setUps > 0; }

    void BuildDialog() {
        dialogRoot = std::make_unique<engine::ui::Node>("VersionUpdate");
        engine::ui::Node& popup = dialogRoot->CreateChild("Popup");
        for (const char* name : {"Title", "Msg", "laterBtn", "UpdateBtn"}) popup.CreateChild(name);
        dialog = std::make_unique<VersionUpdate>(*dialogRoot);
    }

    engine::MemoryPreferences store;
    engine::FakeHttp http;
    engine::RecordingUrlOpener opener;
    std::unique_ptr<SocketEventReceiver> receiver;
    std::unique_ptr<engine::ui::Node> dialogRoot;
    std::unique_ptr<VersionUpdate> dialog;
    std::unique_ptr<TennisConfig> config;
};

}  // namespace nettest
