#pragma once
// The socket session with the login on top: memory preferences and secret
// store, the dispatcher, the scenes as empty stand-ins, and LoginProcess made
// after the dispatcher (as the app makes it) so its handlers are registered.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/PreferenceKeys.h"
#include "core/SessionConstants.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/services/Preferences.h"
#include "engine/services/SecretStore.h"
#include "net/SessionFixture.h"
#include "net/SocketEventReceiver.h"
#include "net/TennisConfig.h"

namespace nettest {

class LoginFixture : public SessionFixture {
  protected:
    void SetUp() override {
        SessionFixture::SetUp();
        engine::Preferences::SetCurrent(store.get());
        engine::SecretStore::SetCurrent(secrets.get());
        for (const char* name : {"Splash", "Loading", "Wait", "Login", "Menu", "TableTennis"})
            engine::SceneManager::Inst->Register(name,
                                                 [] { return std::make_unique<engine::Scene>(); });
        config = std::make_unique<TennisConfig>();
        config->Version = 1.5f;
        receiver = std::make_unique<SocketEventReceiver>();
        login.reset();
        login = std::make_unique<LoginProcess>();
        SessionConstants::f_loginerror = SessionConstants::f_cancellogin = false;
    }

    void TearDown() override {
        login.reset();
        receiver.reset();
        config.reset();
        SessionConstants::f_loginerror = SessionConstants::f_cancellogin = false;
        SessionFixture::TearDown();
        engine::SecretStore::SetCurrent(nullptr);
        engine::Preferences::SetCurrent(nullptr);
    }

    // A player the server signed in before: "SSN", "UID" and "SECRET".
    void StoreSession(const char* ssn = "GUEST") {
        prefs::SetString(prefs::SSN, ssn);
        LoginProcess::StoreSession("42", "issued-secret-42");
    }

    void InScene(std::string_view name) {
        engine::SceneManager::Inst->LoadScene(std::string(name));
        runtime.Frame(kFrame);
        ASSERT_EQ(gs->GetCurrentScene(), name);
    }

    void Receive(const engine::Json& envelope) { receiver->ReceiveData(envelope); }

    // Every request sent so far, decrypted, oldest first.
    std::vector<engine::Json> Sent() const {
        std::vector<engine::Json> envelopes;
        for (const auto& e : fake->emitted) {
            if (e.event != "req") continue;
            auto plain =
                SocketHandler::AESDecrypt(e.argument["data"].get<std::string>(), kTestKey, kTestIv);
            EXPECT_TRUE(plain.ok());
            envelopes.push_back(engine::Json::parse(plain.text));
        }
        return envelopes;
    }
    std::vector<std::string> SentCodes() const {
        std::vector<std::string> codes;
        for (const auto& e : Sent()) {
            std::string code = e["en"].get<std::string>();
            // The social re-login is "RLR" with the sign-up inside.
            if (code == "RLR" && e["data"].contains("fdata")) code = "FRLR";
            codes.push_back(code);
        }
        return codes;
    }

    std::unique_ptr<engine::Preferences> store = engine::MakeMemoryPreferences();
    std::unique_ptr<engine::SecretStore> secrets = engine::MakeMemorySecretStore();
    std::unique_ptr<TennisConfig> config;
    std::unique_ptr<SocketEventReceiver> receiver;
};

}  // namespace nettest
