#pragma once
// A fresh memory preference store and secret store for each test, and the
// process-wide state put back afterwards.

#include <gtest/gtest.h>

#include <memory>

#include "core/GS.h"
#include "core/SessionConstants.h"
#include "core/TennisEventManager.h"
#include "engine/services/Device.h"
#include "engine/services/Preferences.h"
#include "engine/services/SecretStore.h"

class CoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        prefs_ = engine::MakeMemoryPreferences();
        secrets_ = engine::MakeMemorySecretStore();
        engine::Preferences::SetCurrent(prefs_.get());
        engine::SecretStore::SetCurrent(secrets_.get());
        engine::Device::SetInfo(&device_);
        ResetRallyFlags();
    }

    void TearDown() override {
        TennisEventManager::ClearAll();
        ResetRallyFlags();
        engine::Preferences::SetCurrent(nullptr);
        engine::SecretStore::SetCurrent(nullptr);
        engine::Device::SetInfo(nullptr);
    }

    // The rally flags the global state sets (the rest belongs to the match).
    static void ResetRallyFlags() {
        SessionConstants::_isLive = false;
        SessionConstants::is_Robot = false;
    }

    engine::Preferences& store() { return *prefs_; }
    engine::SecretStore& secrets() { return *secrets_; }

    std::unique_ptr<engine::Preferences> prefs_;
    std::unique_ptr<engine::SecretStore> secrets_;
    engine::FakeDeviceInfo device_{"test-device-id", "TestOS 1", "Test model"};
};
