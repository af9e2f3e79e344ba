// The global state: creation from the preference store, the match set-up
// helpers, scene changes and the small text and colour helpers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/PreferenceKeys.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace {

// Constructs GS objects over the fixture's memory store and checks what they read from it, how a
// match or scene change alters them, and what is written back. A test that needs stored values
// writes them before it constructs its GS, because that is when they are read.
class GSTest : public CoreFixture {};

TEST_F(GSTest, FirstStartOnANewDevice) {
    GS gs("device-1");
    EXPECT_EQ(GS::Inst, &gs);
    EXPECT_EQ(gs.DEVICE_ID, "device-1");
    EXPECT_EQ(gs.table, 1);
    EXPECT_EQ(gs.bat, 1);
    EXPECT_EQ(gs.batcolor, "#d00a0c");
    EXPECT_EQ(gs.oppbat, 1);
    EXPECT_EQ(gs.oppbatcolor, "#d00a0c");
    EXPECT_EQ(gs.NextScene, "Menu");
    EXPECT_EQ(gs.ShareURL, "");
    EXPECT_EQ(gs.FPRR_ID, "");
    EXPECT_TRUE(gs.isCanTouchUI);
    EXPECT_FLOAT_EQ(gs.UIClickThresholdTime, 20);
    EXPECT_EQ(gs.gameMode, kNoGameMode);
    EXPECT_EQ(gs.TempMode, kNoGameMode);
    EXPECT_EQ(gs.curInningInfo.targetSets, 1);
    EXPECT_TRUE(gs.curInningInfo.isMyService);
    EXPECT_EQ(gs.userInfo.Coins, "0");
    EXPECT_EQ(gs.gameInfo.mode, GameMode::Offline);
    EXPECT_EQ(gs.gameInfo.Gameset, 1);
}

TEST_F(GSTest, DeviceIdComesFromThePlatform) {
    GS gs;
    EXPECT_EQ(gs.DEVICE_ID, "test-device-id");
}

TEST_F(GSTest, InstIsClearedWhenDestroyed) {
    { GS gs; }
    EXPECT_EQ(GS::Inst, nullptr);
}

TEST_F(GSTest, StoredCustomisationIsRead) {
    store().SetInt("tableID", 3);
    store().SetInt("batID", 2);
    store().SetString("batcolor", "#00ff00");
    store().SetInt("Oppbat", 4);
    store().SetString("Oppbatcolor", "#123456");
    GS gs;
    EXPECT_EQ(gs.table, 3);
    EXPECT_EQ(gs.bat, 2);
    EXPECT_EQ(gs.batcolor, "#00ff00");
    EXPECT_EQ(gs.oppbat, 4);
    EXPECT_EQ(gs.oppbatcolor, "#123456");
}

// Stored numbers are checked against the choices before they are used.
TEST_F(GSTest, StoredChoicesOutOfRangeFallBack) {
    struct Row {
        int table, bat;
        const char* color;
        int wantTable, wantBat;
        const char* wantColor;
    };
    // The upper limits kTableChoices and kBatChoices are themselves accepted, as the last row
    // shows, while 0, limit + 1 and negative numbers give 1. "red" has no # and "#12345" has five
    // digits, so both give "#d00a0c".
    const std::vector<Row> rows = {
        {2, 0, "#ffffff", 2, 1, "#ffffff"},  // "batID" missing reads 0
        {0, 2, "#ffffff", 1, 2, "#ffffff"},
        {GS::kTableChoices + 1, GS::kBatChoices + 1, "red", 1, 1, "#d00a0c"},
        {-3, INT_MIN, "#12345", 1, 1, "#d00a0c"},
        {GS::kTableChoices, GS::kBatChoices, "#abc", GS::kTableChoices, GS::kBatChoices, "#abc"},
    };
    for (const Row& r : rows) {
        // Clears what the row before stored, so that a batID left unset really is missing.
        store().DeleteAll();
        store().SetInt("tableID", r.table);
        if (r.bat != 0) store().SetInt("batID", r.bat);
        store().SetString("batcolor", r.color);
        // The capture must exist before gs, whose constructor does the reading and the logging.
        engine::log::Capture capture;
        GS gs;
        EXPECT_EQ(gs.table, r.wantTable) << r.table;
        EXPECT_EQ(gs.bat, r.wantBat) << r.bat;
        EXPECT_EQ(gs.batcolor, r.wantColor) << r.color;
        // A row falls back when a wanted value differs from the given one; the first row counts,
        // as bat 0 becomes 1. The last row does not, so the missing opponent keys must take their
        // defaults without a log line that contains "used".
        bool fellBack =
            r.wantTable != r.table || r.wantBat != r.bat || std::string(r.wantColor) != r.color;
        EXPECT_EQ(capture.Contains("used"), fellBack) << r.table << " " << r.bat;
    }
}

TEST_F(GSTest, OnlyTableIdStoredKeepsAUsableRacket) {
    store().SetInt("tableID", 2);
    GS gs;
    EXPECT_EQ(gs.table, 2);
    EXPECT_EQ(gs.bat, 1);
    EXPECT_EQ(gs.batcolor, "#d00a0c");
}

TEST_F(GSTest, WrongTypesInTheStoreDoNotCrash) {
    store().SetString("tableID", "two");
    store().SetFloat("batID", 1.5f);
    store().SetInt("batcolor", 5);
    store().SetString("Oppbat", "x");
    GS gs;
    EXPECT_EQ(gs.table, 1);
    EXPECT_EQ(gs.bat, 1);
    EXPECT_EQ(gs.batcolor, "#d00a0c");
    EXPECT_EQ(gs.oppbat, 1);
}

TEST_F(GSTest, SaveTableOrRacketWritesTheChoice) {
    GS gs;
    gs.table = 2;
    gs.bat = 3;
    gs.batcolor = "#0000ff";
    gs.SaveTableORRacket();
    EXPECT_EQ(store().GetInt("tableID"), 2);
    EXPECT_EQ(store().GetInt("batID"), 3);
    EXPECT_EQ(store().GetString("batcolor"), "#0000ff");
    // A second GS reads the store afresh, which checks the whole way from the members to the keys
    // and back.
    GS again;
    EXPECT_EQ(again.table, 2);
    EXPECT_EQ(again.bat, 3);
    EXPECT_EQ(again.batcolor, "#0000ff");
}

TEST_F(GSTest, StartNewMatchOfflineAndOnline) {
    GS gs;
    // Set to the opposite of the starting value, so that finding true later proves that the record
    // was reset.
    gs.curInningInfo.isMyService = false;
    const MatchData* before = &gs.curInningInfo;
    engine::log::Capture capture;
    gs.StartNewMatch(GameMode::Offline, 3, 0);
    // The record has to be reset where it lies: a pointer taken before the match must still point
    // to the current one.
    EXPECT_EQ(&gs.curInningInfo, before);
    EXPECT_EQ(gs.gameMode, GameMode::Offline);
    EXPECT_FALSE(SessionConstants::_isLive);
    EXPECT_EQ(gs.curInningInfo.targetSets, 3);
    EXPECT_FLOAT_EQ(gs.curInningInfo.bet_coin, 0);
    EXPECT_TRUE(gs.curInningInfo.isMyService);  // a fresh record
    EXPECT_EQ(gs.PrevMatch, 1);
    EXPECT_EQ(store().GetInt("PrevMatch"), 1);
    EXPECT_TRUE(capture.Contains("Game Mode>>>Offline"));
    EXPECT_TRUE(capture.Contains("Target Sets>>3"));
    EXPECT_TRUE(capture.Contains("Bet Coin>>0"));

    gs.isBacktoLobby = true;  // the last match was left: its late result is not shown
    gs.StartNewMatch(GameMode::Online, 5, 250);
    EXPECT_FALSE(gs.isBacktoLobby);  // ... but this one's is
    EXPECT_TRUE(SessionConstants::_isLive);
    EXPECT_EQ(gs.curInningInfo.targetSets, 5);
    EXPECT_FLOAT_EQ(gs.curInningInfo.bet_coin, 250);
    EXPECT_TRUE(capture.Contains("Bet Coin>>250"));
}

TEST_F(GSTest, StartNewMatchRefusesBadLengthsAndStakes) {
    GS gs;
    engine::log::Capture capture;
    // Each bad argument falls back by itself: 4 games becomes 1 and a stake of -10 becomes 0. In
    // the next call the valid length of 3 is kept although the stake is refused.
    gs.StartNewMatch(GameMode::Online, 4, -10);
    EXPECT_EQ(gs.curInningInfo.targetSets, 1);
    EXPECT_FLOAT_EQ(gs.curInningInfo.bet_coin, 0);
    // Ordered comparisons with NaN are false, so a plain test for a negative stake would let it
    // through.
    gs.StartNewMatch(GameMode::Online, 3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(gs.curInningInfo.targetSets, 3);
    EXPECT_FLOAT_EQ(gs.curInningInfo.bet_coin, 0);
    EXPECT_TRUE(capture.Contains("4 games is not a match length"));
}

TEST_F(GSTest, StartHelp) {
    GS gs;
    // Both start as true so that the false values below can only come from startHelp.
    SessionConstants::_isLive = SessionConstants::is_Robot = true;
    gs.startHelp();
    EXPECT_TRUE(gs._isHelp);
    EXPECT_EQ(gs.gameMode, GameMode::Help);
    EXPECT_EQ(gs.curInningInfo.targetSets, 2);
    EXPECT_FLOAT_EQ(gs.curInningInfo.bet_coin, 100);
    EXPECT_TRUE(gs.curInningInfo.isMyService);
    EXPECT_FALSE(SessionConstants::_isLive);
    EXPECT_FALSE(SessionConstants::is_Robot);
}

TEST_F(GSTest, LoadNextSceneGoesThroughWait) {
    engine::Runtime runtime;
    // The runtime has to be constructed first: Inst is dereferenced here, and the next test, which
    // has no runtime, finds no scene manager.
    engine::SceneManager& scenes = *engine::SceneManager::Inst;
    for (const char* name : {"Wait", "Menu", "TableTennis"})
        scenes.Register(name, [] { return std::make_unique<engine::Scene>(); });
    scenes.LoadScene("Menu");
    // LoadScene does not switch at once; a frame has to run before the scene becomes the current
    // one.
    runtime.Frame(1 / 60.f);
    GS gs;
    EXPECT_EQ(gs.GetCurrentScene(), "Menu");

    // The target is kept in NextScene while Wait is what gets loaded, so after one frame the
    // current scene is Wait and not TableTennis.
    gs.LoadNextScene("TableTennis");
    EXPECT_EQ(gs.NextScene, "TableTennis");
    EXPECT_EQ(scenes.pendingSceneName(), "Wait");
    runtime.Frame(1 / 60.f);
    EXPECT_EQ(gs.GetCurrentScene(), "Wait");

    gs.LoadNextScene("Wait");  // the waiting scene then stays where it is
    EXPECT_EQ(gs.NextScene, "Wait");
    runtime.Frame(1 / 60.f);
    EXPECT_EQ(gs.GetCurrentScene(), "Wait");
}

TEST_F(GSTest, LoadNextSceneWithoutScenesOnlyRecords) {
    GS gs;
    engine::log::Capture capture;
    gs.LoadNextScene("Login");
    EXPECT_EQ(gs.NextScene, "Login");
    EXPECT_EQ(gs.GetCurrentScene(), "");
    EXPECT_TRUE(capture.Contains("no scene manager"));
}

TEST(GSHelpers, FormateCoins) {
    struct Row {
        std::int64_t coins;
        const char* text;
    };
    // 100000 starts with a full group of three and gets no comma in front, and -999 gets none
    // after the sign. INT64_MIN has no positive counterpart in 64 bits, so simply changing the
    // sign before splitting the digits would overflow.
    const std::vector<Row> rows = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {100000, "100,000"},
        {-1500, "-1,500"},
        {-999, "-999"},
        {INT64_MAX, "9,223,372,036,854,775,807"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const Row& r : rows) EXPECT_EQ(GS::FormateCoins(r.coins), r.text) << r.coins;
}

TEST(GSHelpers, HascodeToColor) {
    struct Row {
        const char* code;
        engine::Color color;
    };
    // Two hex digits are one channel out of 255: d0 is 208, 0a is 10, 0c is 12. In the short forms
    // each digit is doubled, so the 8 of "#f008" means 88, which is 136. Without alpha digits
    // alpha is 1.
    const std::vector<Row> rows = {
        {"#d00a0c", {208 / 255.f, 10 / 255.f, 12 / 255.f, 1}},
        {"#FFFFFF", {1, 1, 1, 1}},
        {"#000000", {0, 0, 0, 1}},
        {"#00ff0080", {0, 1, 0, 128 / 255.f}},
        {"#f00", {1, 0, 0, 1}},
        {"#f008", {1, 0, 0, 136 / 255.f}},
    };
    for (const Row& r : rows) {
        engine::Color c = GS::HascodeToColor(r.code);
        EXPECT_FLOAT_EQ(c.r, r.color.r) << r.code;
        EXPECT_FLOAT_EQ(c.g, r.color.g) << r.code;
        EXPECT_FLOAT_EQ(c.b, r.color.b) << r.code;
        EXPECT_FLOAT_EQ(c.a, r.color.a) << r.code;
    }
    // These fail by a missing #, a character that is no hex digit, a leading space, or a wrong
    // number of digits, such as none, five or seven.
    for (const char* bad : {"", "#", "d00a0c", "#d00a0", "#gg0000", "#d00a0c0", " #fff"}) {
        engine::log::Capture capture;
        EXPECT_EQ(GS::HascodeToColor(bad), engine::Color::White()) << bad;
        EXPECT_TRUE(capture.Contains("is not a colour")) << bad;
    }
}

}  // namespace
