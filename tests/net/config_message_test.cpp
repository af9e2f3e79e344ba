// The server's "config" message: every field in order into its target, a
// missing field stopping there, and the free-coin period kept for the next start.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/PreferenceKeys.h"
#include "core/SessionConstants.h"
#include "engine/services/Preferences.h"
#include "net/ConfigFixture.h"
#include "net/TimerController.h"

namespace {

namespace fs = std::filesystem;

// A whole "config" envelope, with `changes` over its data (null removes a field).
engine::Json ConfigEnvelope(const engine::Json& changes = engine::Json::object()) {
    // Numbers come both as JSON numbers and as text ("10", "7", "150.5"), so one message exercises
    // both readings. A value changed here must change in FromMessage too.
    engine::Json data = {{"MAINTAINANCE_MODE", "false"},
                         {"S3_URL", "https://pictures.test/"},
                         {"COINS_COLLECTTIMER", 5},
                         {"TIME_INTERVAL_COINS", "10"},
                         {"COINS_COLLECTCOUNT", 6},
                         {"REF_COINS", 250},
                         {"RATEME_ANDROID", "https://store.test/new-android"},
                         {"RATEME_IOS", "https://store.test/new-ios"},
                         {"MOREAPP_ANDROID", "https://more.test/android"},
                         {"MOREAPP_IOS", "https://more.test/ios"},
                         {"DAILY_BONUS_RACKET", 2},
                         {"Robot_speed", "7"},
                         {"TOURNAMENT_PLAY", true},
                         {"ONE_RACKTE_COST", "150.5"},
                         {"ADD_POSSIBILITY", 40}};
    // Each change replaces a whole value and does not merge into it. A key absent from the
    // defaults, such as MAINTAINANCE_DATA, is added, and the empty default leaves the message as
    // it is.
    for (auto& [key, value] : changes.items()) {
        if (value.is_null())
            data.erase(key);
        else
            data[key] = value;
    }
    return {{"en", "config"}, {"data", data}};
}

class ConfigMessageTest : public nettest::ConfigFixture {
  protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        MakeConfig();
    }

    // What every target holds, in the message's order.
    struct Targets {
        // Read and FromMessage fill this by position, so the three must keep the same member
        // order. Two neighbouring ints swapped in one of them would still compile.
        std::string S3URL;
        int CoinTimerInterval, TimeIntervalCoin, MaxCoinsToGain, Reference_coin;
        std::string RateME_Android, RateME_iOS, MoreApps_Android, MoreApps_iOS;
        int dailyRacket, robotSpeed;
        bool is_rate_tournament;
        float MagicRacketValue;
        int AdsProbability;
        // Compares member by member, the float exactly. That works because 150.5 has an exact
        // binary form.
        bool operator==(const Targets&) const = default;
    };
    // A snapshot gathered from three places: the config object, the static SessionConstants and
    // gs. Only the first is replaced when a test calls MakeConfig again.
    Targets Read() const {
        return {config->S3URL,          config->CoinTimerInterval,     config->TimeIntervalCoin,
                config->MaxCoinsToGain, config->Reference_coin,        config->RateME_Android,
                config->RateME_iOS,     config->MoreApps_Android,      config->MoreApps_iOS,
                config->dailyRacket,    SessionConstants::robot_speed, gs->is_rate_tournament,
                gs->MagicRacketValue,   config->AdsProbability};
    }
    static Targets FromMessage() {
        return {"https://pictures.test/",
                5,
                10,
                6,
                250,
                "https://store.test/new-android",
                "https://store.test/new-ios",
                "https://more.test/android",
                "https://more.test/ios",
                2,
                7,
                true,
                150.5f,
                40};
    }
};

TEST_F(ConfigMessageTest, EveryFieldReachesItsTarget) {
    receiver->ReceiveData(ConfigEnvelope());
    EXPECT_EQ(Read(), FromMessage());
    EXPECT_EQ(SessionConstants::CheckURLContain("images/a.png"),
              "https://pictures.test/images/a.png");
    // The period goes to the preferences as well as to config, and at least one save must follow,
    // so that it outlives the process.
    EXPECT_EQ(prefs::GetInt(prefs::RTI), 5);
    EXPECT_GE(store.saves(), 1);
}

TEST_F(ConfigMessageTest, AMissingFieldStopsThereAndKeepsWhatCameBefore) {
    // Taken before any message arrives, because every round below both restores from it and
    // compares with it.
    const Targets before = Read();
    const Targets after = FromMessage();
    // The fields in the order they are read, each with the part of Targets it fills.
    const char* order[] = {
        "S3_URL",          "COINS_COLLECTTIMER", "TIME_INTERVAL_COINS", "COINS_COLLECTCOUNT",
        "REF_COINS",       "RATEME_ANDROID",     "RATEME_IOS",          "MOREAPP_ANDROID",
        "MOREAPP_IOS",     "DAILY_BONUS_RACKET", "Robot_speed",         "TOURNAMENT_PLAY",
        "ONE_RACKTE_COST", "ADD_POSSIBILITY"};
    for (size_t missing = 0; missing < std::size(order); ++missing) {
        SCOPED_TRACE(order[missing]);
        // A period of 5 stored by an earlier round would become the new config's starting value,
        // and the check on CoinTimerInterval would then pass even if the message were not read.
        prefs::Delete(prefs::RTI);
        MakeConfig();
        // These three live outside config, so a new config does not bring back their starting
        // values; they are put back by hand.
        SessionConstants::robot_speed = before.robotSpeed;
        gs->is_rate_tournament = before.is_rate_tournament;
        gs->MagicRacketValue = before.MagicRacketValue;
        // The null makes ConfigEnvelope erase the key, so the field is truly absent rather than
        // present as null.
        receiver->ReceiveData(ConfigEnvelope({{order[missing], nullptr}}));
        // Field by field: taken from the message before the gap, untouched from it on.
        Targets got = Read();
        // With missing = 4 (REF_COINS), indexes 0 to 3 must hold the message's values, such as 6
        // for MaxCoinsToGain. Index 4 and later must keep the old ones, although RATEME_ANDROID
        // and the rest were in the message. The auto member pointer lets one lambda serve strings,
        // numbers and the bool.
        auto expect = [&](size_t index, auto Targets::*member) {
            EXPECT_EQ(got.*member, index < missing ? after.*member : before.*member)
                << order[index];
        };
        // The index is the field's position in `order`. A field added to the message needs its
        // place there, in Targets and in this list.
        expect(0, &Targets::S3URL);
        expect(1, &Targets::CoinTimerInterval);
        expect(2, &Targets::TimeIntervalCoin);
        expect(3, &Targets::MaxCoinsToGain);
        expect(4, &Targets::Reference_coin);
        expect(5, &Targets::RateME_Android);
        expect(6, &Targets::RateME_iOS);
        expect(7, &Targets::MoreApps_Android);
        expect(8, &Targets::MoreApps_iOS);
        expect(9, &Targets::dailyRacket);
        expect(10, &Targets::robotSpeed);
        expect(11, &Targets::is_rate_tournament);
        expect(12, &Targets::MagicRacketValue);
        expect(13, &Targets::AdsProbability);
    }
}

TEST_F(ConfigMessageTest, UnreadableValuesStopLikeMissingOnesAndBadInputNeverCrashes) {
    // "many" is not a number, so reading stops at REF_COINS: the count before it has arrived,
    // while the coins and the store link after it keep their starting values.
    receiver->ReceiveData(ConfigEnvelope({{"REF_COINS", "many"}}));
    EXPECT_EQ(config->MaxCoinsToGain, 6);
    EXPECT_EQ(config->Reference_coin, 0);
    EXPECT_EQ(config->RateME_Android, "https://store.test/android");  // from the settings
    const engine::Json odd[] = {
        {{"en", "config"}},
        {{"en", "config"}, {"data", "text"}},
        {{"en", "config"}, {"data", engine::Json::array({1, 2})}},
        {{"en", "config"}, {"data", {{"MAINTAINANCE_MODE", {{"deep", {1, 2}}}}}}},
    };
    // No data at all, data of the wrong type, and an object where the maintenance flag belongs:
    // none may throw or disturb the 6 already taken.
    for (const engine::Json& envelope : odd) receiver->ReceiveData(envelope);
    EXPECT_EQ(config->MaxCoinsToGain, 6);
}

TEST_F(ConfigMessageTest, ARacketPriceThatIsNotAboveZeroIsRefused) {
    // A good message first, so that there is a known price for the refused ones to leave in place.
    receiver->ReceiveData(ConfigEnvelope());
    for (const char* price : {"0", "-3"}) {
        SCOPED_TRACE(price);
        // Unlike an unreadable value, a refused price does not end the reading: ADD_POSSIBILITY,
        // which comes after it, still arrives.
        receiver->ReceiveData(ConfigEnvelope({{"ONE_RACKTE_COST", price}, {"ADD_POSSIBILITY", 9}}));
        EXPECT_EQ(gs->MagicRacketValue, 150.5f);
        EXPECT_EQ(config->AdsProbability, 9);
    }
}

TEST_F(ConfigMessageTest, MaintenanceAnnouncedStartsTheNoticeTimerOnce) {
    TimerController timers;
    engine::Json announced = {{"MAINTAINANCE_MODE", "true"},
                              {"MAINTAINANCE_DATA", {{"StartAfter", 300}}}};
    receiver->ReceiveData(ConfigEnvelope(announced));
    EXPECT_TRUE(timers.isRunningMMN);
    // StartAfter is in seconds: 300 shows as "05:00".
    EXPECT_EQ(timers.MMNTimer, "05:00");
    EXPECT_EQ(Read(), FromMessage());
    // Two whole seconds pass, 300 - 2 = 298, hence "04:58" below. The extra half second keeps the
    // check away from the edge of a tick. A restart with 900 would show "15:00" instead.
    Run(2.5f);
    // Running already: a second announcement does not restart it; the rest applies.
    announced["MAINTAINANCE_DATA"]["StartAfter"] = 900;
    announced["ADD_POSSIBILITY"] = 3;
    receiver->ReceiveData(ConfigEnvelope(announced));
    EXPECT_EQ(timers.MMNTimer, "04:58");
    EXPECT_EQ(config->AdsProbability, 3);
}

TEST_F(ConfigMessageTest, TheFreeCoinPeriodIsUsedAtTheNextStart) {
    const fs::path folder =
        fs::path(::testing::TempDir()) / ("tt_config_rti_" + std::to_string(::getpid()));
    // Leftovers from an earlier run with the same process id would otherwise supply a stored
    // period and spoil the check for the default.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string file = (folder / "preferences.json").string();
    {
        auto stored = engine::MakeFilePreferences(file);
        engine::Preferences::SetCurrent(stored.get());
        MakeConfig();
        EXPECT_EQ(config->CoinTimerInterval, 2);  // the default before any "config"
        receiver->ReceiveData(ConfigEnvelope({{"COINS_COLLECTTIMER", 5}}));
        config.reset();
        // SetCurrent takes a plain pointer and `stored` dies at the end of this block, so the
        // fixture's store must be current again before that.
        engine::Preferences::SetCurrent(&store);
    }
    // A new process: the store read again from its file, no message yet.
    auto stored = engine::MakeFilePreferences(file);
    engine::Preferences::SetCurrent(stored.get());
    MakeConfig();
    // No message has reached this config, so the 5 can only have come from the file.
    EXPECT_EQ(config->CoinTimerInterval, 5);
    config.reset();
    engine::Preferences::SetCurrent(&store);
    fs::remove_all(folder);
}

}  // namespace
