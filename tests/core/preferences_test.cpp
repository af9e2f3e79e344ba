// The table of preference keys: defaults when missing, values of each type
// round-tripping, and bad stored values falling back with a log line.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CoreFixture.h"
#include "core/PreferenceKeys.h"
#include "engine/Log.h"
#include "engine/services/MemoryPreferences.h"

namespace {

using prefs::Kind;

// Reads and writes go through the prefs functions, which check a value against its key's kind,
// range or allowed texts; store() and secrets() give the raw stores beneath. Tests put bad values
// in through store(), since prefs would refuse them, and look there to see what was really
// written.
class Preferences : public CoreFixture {};

TEST_F(Preferences, TheTableHoldsEveryKeyOnce) {
    const std::set<std::string> expected = {
        "tableID",  "batID",  "batcolor",      "Oppbat",   "Oppbatcolor", "PrevMatch",
        "SSN",      "AT",     "PER",           "FBL",      "NOTI",        "SFX",
        "RTI",      "HELP",   "first_install", "SAVEDATA", "ground",      "practice",
        "TotMatch", "TotSet", "TotWin",        "SetWin",   "name",        "frds",
        "coin",     "racket", "ImgPath",       "PhotoPic", "isselect",    "PicUrlUser",
        "Gallery",  "Email"};
    std::set<std::string> names;
    for (const prefs::Key& key : prefs::All()) {
        // insert reports false for a name already in the set, so a duplicate key fails here by
        // name.
        EXPECT_TRUE(names.insert(std::string(key.name)).second) << key.name;
        // The address is compared: Find must return the table's own entry, not a copy.
        EXPECT_EQ(prefs::Find(key.name), &key);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(prefs::Find("nope"), nullptr);
}

TEST_F(Preferences, DefaultsWhenMissing) {
    struct Row {
        const prefs::Key& key;
        int number;
        const char* text;
    };
    // Only the column for a key's kind is checked, the other is a filler: RTI is compared with 2,
    // NOTI with "ON". The key ground has no row here.
    const Row rows[] = {
        {prefs::tableID, 0, ""},  {prefs::batID, 0, ""},       {prefs::batcolor, 0, ""},
        {prefs::Oppbat, 0, ""},   {prefs::Oppbatcolor, 0, ""}, {prefs::PrevMatch, 0, ""},
        {prefs::SSN, 0, ""},      {prefs::AT, 0, ""},          {prefs::PER, 0, ""},
        {prefs::FBL, 0, ""},      {prefs::NOTI, 0, "ON"},      {prefs::SFX, 0, "ON"},
        {prefs::RTI, 2, ""},      {prefs::HELP, 0, ""},        {prefs::first_install, 0, ""},
        {prefs::SAVEDATA, 0, ""}, {prefs::practice, 0, ""},    {prefs::TotMatch, 0, ""},
        {prefs::TotSet, 0, ""},   {prefs::TotWin, 0, ""},      {prefs::SetWin, 0, ""},
        {prefs::name, 0, ""},     {prefs::frds, 0, ""},        {prefs::coin, 0, ""},
        {prefs::racket, 0, ""},   {prefs::ImgPath, 0, ""},     {prefs::PhotoPic, 0, ""},
        {prefs::isselect, 0, ""}, {prefs::PicUrlUser, 0, ""},  {prefs::Gallery, 0, ""},
        {prefs::Email, 0, ""},
    };
    engine::log::Capture capture;
    for (const Row& r : rows) {
        EXPECT_FALSE(prefs::Has(r.key)) << r.key.name;
        if (r.key.kind == Kind::Int) {
            EXPECT_EQ(prefs::GetInt(r.key), r.number) << r.key.name;
        } else {
            EXPECT_EQ(prefs::GetString(r.key), r.text) << r.key.name;
        }
    }
    EXPECT_TRUE(capture.lines().empty()) << "a missing key is not an error";
}

TEST_F(Preferences, EveryKeyRoundTripsItsType) {
    for (const prefs::Key& key : prefs::All()) {
        switch (key.kind) {
            case Kind::Int: {
                // A small maximum is used itself, which tests the upper limit: HELP accepts 1 but
                // not 2, so it gets 1. For the rest 7 is taken, which has to lie in the range of
                // every such key.
                int value = key.max < 100 ? key.max : 7;
                ASSERT_TRUE(prefs::SetInt(key, value)) << key.name;
                EXPECT_TRUE(prefs::Has(key)) << key.name;
                EXPECT_EQ(prefs::GetInt(key), value) << key.name;
                EXPECT_EQ(store().GetInt(key.name, -1), value) << "stored as an integer";
                break;
            }
            case Kind::Text:
            case Kind::Secret: {
                // A key with a list of allowed texts takes the last one; another gets a text made
                // from its own name, as an arbitrary text is accepted there.
                std::string value = key.allowed.empty() ? "value of " + std::string(key.name)
                                                        : std::string(key.allowed.back());
                ASSERT_TRUE(prefs::SetString(key, value)) << key.name;
                EXPECT_TRUE(prefs::Has(key)) << key.name;
                EXPECT_EQ(prefs::GetString(key), value) << key.name;
                break;
            }
            case Kind::Marker:
                // A marker is written straight to the store, since only its presence is looked at
                // and not a value.
                store().SetInt(key.name, 1);
                EXPECT_TRUE(prefs::Has(key));
                break;
        }
        prefs::Delete(key);
        EXPECT_FALSE(prefs::Has(key)) << key.name;
    }
}

TEST_F(Preferences, WrongTypeFallsBackToTheDefaultWithALogLine) {
    store().SetString("RTI", "five");
    store().SetFloat("TotMatch", 2.5f);
    store().SetInt("NOTI", 1);
    store().SetInt("batcolor", 3);
    engine::log::Capture capture;
    EXPECT_EQ(prefs::GetInt(prefs::RTI), 2);
    EXPECT_EQ(prefs::GetInt(prefs::TotMatch), 0);
    EXPECT_EQ(prefs::GetString(prefs::NOTI), "ON");
    EXPECT_EQ(prefs::GetString(prefs::batcolor), "");
    EXPECT_TRUE(capture.Contains("\"RTI\" does not hold an integer"));
    EXPECT_TRUE(capture.Contains("\"TotMatch\" does not hold an integer"));
    EXPECT_TRUE(capture.Contains("\"NOTI\" does not hold a text"));
    EXPECT_TRUE(capture.Contains("\"batcolor\" does not hold a text"));
}

TEST_F(Preferences, ExtremeIntegersAreNotMistakenForWrongTypes) {
    // A read that used an extreme value as its sign of a wrong type would take these for errors.
    // INT_MIN and INT_MAX are valid for these two keys and must come back unchanged.
    store().SetInt("PrevMatch", INT_MIN);
    store().SetInt("FBL", INT_MAX);
    EXPECT_EQ(prefs::GetInt(prefs::PrevMatch), INT_MIN);
    EXPECT_EQ(prefs::GetInt(prefs::FBL), INT_MAX);
}

TEST_F(Preferences, OutOfRangeFallsBackToTheDefault) {
    struct Row {
        const prefs::Key& key;
        int stored;
        int read;
    };
    const Row rows[] = {
        {prefs::RTI, 0, 2},  {prefs::RTI, -4, 2}, {prefs::RTI, 100000, 2},  {prefs::RTI, 5, 5},
        {prefs::HELP, 2, 0}, {prefs::HELP, 1, 1}, {prefs::TotMatch, -1, 0}, {prefs::TotWin, 12, 12},
    };
    for (const Row& r : rows) {
        store().SetInt(r.key.name, r.stored);
        engine::log::Capture capture;
        EXPECT_EQ(prefs::GetInt(r.key), r.read) << r.key.name << " = " << r.stored;
        // A log line is expected exactly when the value was replaced: RTI 100000 reads as 2 and
        // logs, 5 reads as 5 and does not. The capture is new for each row, so earlier lines do
        // not count.
        EXPECT_EQ(capture.Contains("out of range"), r.read != r.stored) << r.key.name;
    }
    store().SetString("SFX", "LOUD");
    store().SetString("SSN", "TWITTER");
    engine::log::Capture capture;
    EXPECT_EQ(prefs::GetString(prefs::SFX), "ON");
    EXPECT_EQ(prefs::GetString(prefs::SSN), "");
    EXPECT_TRUE(capture.Contains("\"SFX\" = \"LOUD\" is not accepted"));
}

TEST_F(Preferences, RefusedWritesLeaveTheStoreAlone) {
    engine::log::Capture capture;
    EXPECT_FALSE(prefs::SetInt(prefs::RTI, 0));
    // Allowed texts are compared with their case, so "on" does not pass for "ON".
    EXPECT_FALSE(prefs::SetString(prefs::NOTI, "on"));
    EXPECT_FALSE(prefs::SetString(prefs::RTI, "2"));  // not a text key
    EXPECT_FALSE(prefs::SetInt(prefs::batcolor, 2));  // not an int key
    EXPECT_FALSE(store().HasKey("RTI"));
    EXPECT_FALSE(store().HasKey("NOTI"));
    EXPECT_FALSE(store().HasKey("batcolor"));
    // One line for each of the four refused writes; the checks on the store in between add none.
    EXPECT_EQ(capture.lines().size(), 4u);
}

TEST_F(Preferences, NoStoreGivesDefaultsWithoutCrashing) {
    // The fixture still owns both stores, only the current pointers are cleared. Reads must then
    // give the key's default, while writes, Has and Save return false.
    engine::Preferences::SetCurrent(nullptr);
    engine::SecretStore::SetCurrent(nullptr);
    engine::log::Capture capture;
    EXPECT_EQ(prefs::GetInt(prefs::RTI), 2);
    EXPECT_EQ(prefs::GetString(prefs::NOTI), "ON");
    EXPECT_EQ(prefs::GetString(prefs::AT), "");
    EXPECT_FALSE(prefs::SetInt(prefs::HELP, 1));
    EXPECT_FALSE(prefs::SetString(prefs::AT, "token-123456"));
    EXPECT_FALSE(prefs::Has(prefs::HELP));
    EXPECT_FALSE(prefs::Save());
    prefs::CheckPrefebRemove(prefs::SAVEDATA);
    EXPECT_FALSE(capture.lines().empty());
}

TEST_F(Preferences, TheAccessTokenStaysOutOfThePlainFileAndTheLog) {
    const std::string token = "EAAGm0PX4ZCpsBAsecret";
    engine::log::Capture capture;
    ASSERT_TRUE(prefs::SetString(prefs::AT, token));
    EXPECT_FALSE(store().HasKey("AT"));
    // value_or turns a missing secret into a failed comparison instead of a bad access.
    EXPECT_EQ(secrets().Get("AT").value_or(""), token);
    EXPECT_EQ(prefs::GetString(prefs::AT), token);
    // The token is logged on purpose: even this line must reach the capture without it.
    engine::log::Info("login with " + prefs::GetString(prefs::AT));
    for (const std::string& line : capture.lines())
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    prefs::Delete(prefs::AT);
    EXPECT_FALSE(prefs::Has(prefs::AT));
}

TEST_F(Preferences, ATokenLeftInThePlainFileIsMovedToTheSecretStore) {
    // Written to the plain store directly, because prefs::SetString would have put it in the
    // secret store.
    store().SetString("AT", "old-build-token-42");
    prefs::MoveSecretsOutOfPreferences();
    EXPECT_FALSE(store().HasKey("AT"));
    EXPECT_EQ(prefs::GetString(prefs::AT), "old-build-token-42");
}

TEST_F(Preferences, CheckPrefebRemoveDeletesAndSaves) {
    // store() returns the general interface, but the number of saves is read from
    // MemoryPreferences, hence the cast. The ASSERT ends the test before a null pointer could be
    // used.
    auto* memory = dynamic_cast<engine::MemoryPreferences*>(&store());
    ASSERT_NE(memory, nullptr);
    store().SetString("SAVEDATA", "{}");
    store().SetInt("ground", 1);
    prefs::CheckPrefebRemove(prefs::SAVEDATA);
    prefs::CheckPrefebRemove(prefs::ground);
    prefs::CheckPrefebRemove(prefs::practice);  // absent: nothing happens
    EXPECT_FALSE(store().HasKey("SAVEDATA"));
    EXPECT_FALSE(store().HasKey("ground"));
    // Two keys were removed, with one save each. The absent key adds none, and neither do the
    // direct writes above.
    EXPECT_EQ(memory->saves(), 2);
}

}  // namespace
