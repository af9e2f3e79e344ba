// Every server message, in every scene of the real game (headless, real
// runtime), with good, missing and wrongly typed fields: each is routed, or
// dropped by its guard or for want of an owner, and the game goes on. Messages
// are sent once all in one frame (one scene sees them all) and once a frame
// apart (scene changes they cause land between them).

#include "core/GS.h"
#include "core/ScreenNames.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "protocol/MessageCatalogue.h"
#include "startup_game.h"

namespace {

using engine::Json;

// Fields that handlers of the lobby and the match read, with their usual types.
Json GoodData() {
    return {{"coins", 120},
            {"table", false},
            {"rackets", 3},
            {"inboxcount", 2},
            {"inf", 4},
            {"st", 10},
            {"un", "Rival"},
            {"uid", "u-2"},
            {"name", "Rival"},
            {"pic", ""},
            {"bet", 50},
            {"tsp", false},
            {"ts", 1},
            {"turn", 1},
            {"pos", "(1.0, 2.0, 3.0)"},
            {"vel", "(0.0, 1.0, -2.0)"},
            {"status", "1"},
            {"type", "WEEKLY"},
            {"tournament", false},
            {"dpf", true},
            {"winner", "u-1"},
            {"msg", "hi"},
            {"list", Json::array()}};
}

// The same fields with types no handler expects.
Json WrongData() {
    Json wrong = GoodData();
    for (auto& value : wrong) value = Json::array({Json::object({{"x", Json::array({1, "two"})}})});
    return wrong;
}

std::vector<Json> Variants(std::string_view code) {
    std::string c(code);
    Json good = {{"en", c}, {"data", GoodData()}, {"st", 5}, {"type", "WEEKLY"}};
    return {
        good,
        Json{{"en", c}},                                                // no data
        Json{{"en", c}, {"data", Json::object()}},                      // every field missing
        Json{{"en", c}, {"data", "text"}},                              // data of the wrong kind
        Json{{"en", c}, {"data", WrongData()}, {"st", Json::array()}},  // wrongly typed fields
        Json{{"en", Json::array({c})}, {"data", GoodData()}},           // a code that is no text
    };
}

std::vector<std::string_view> ServerCodes() {
    std::vector<std::string_view> codes;
    for (const protocol::MessageEntry& e : protocol::MessageCatalogue())
        if (e.direction == protocol::Direction::ToClient) codes.push_back(e.code);
    return codes;
}

class DispatcherInEveryScene : public startup::StartUp,
                               public ::testing::WithParamInterface<const char*> {
  protected:
    // Starts the game and brings it to the scene under test.
    bool Reach(const std::string& target) {
        StartGame();
        if (target == "Splash") return RunUntilScene("Splash", 1);
        if (target == "Loading" || target == "Menu") return RunUntilScene(target, 20);
        if (!RunUntilScene("Menu", 20)) return false;
        if (target == "Wait") {
            GS::Inst->LoadNextScene("Login");
            Frames(1);
            return scene() == "Wait";
        }
        if (target == "Login") {
            GS::Inst->LoadNextScene("Login");
            return RunUntilScene("Login", 5);
        }
        if (target == "TableTennis") {
            GS::Inst->StartNewMatch(GameMode::Offline, 1, 0);
            GS::Inst->LoadNextScene("TableTennis");
            return RunUntilScene("TableTennis", 5);
        }
        return false;
    }
    void Deliver(const Json& envelope) { SocketHandler::OnSocketResponse.Raise(envelope); }
};

TEST_P(DispatcherInEveryScene, EveryCodeIsRoutedOrDroppedAndTheGameGoesOn) {
    const std::string target = GetParam();
    ASSERT_TRUE(Reach(target)) << "at " << scene();
    ASSERT_TRUE(SocketEventReceiver::Inst);
    const auto codes = ServerCodes();
    ASSERT_EQ(codes.size(), 73u);

    engine::log::Capture log;
    engine::log::SetConsole(false);
    for (std::string_view code : codes)
        for (const Json& envelope : Variants(code)) Deliver(envelope);
    EXPECT_EQ(scene(), target);  // every message was handled in this scene
    Seconds(2);

    // Now a frame apart, so that scene loads and the screens they destroy
    // fall between messages.
    for (std::string_view code : codes) {
        for (const Json& envelope : Variants(code)) {
            Deliver(envelope);
            Frames(1);
        }
    }
    Seconds(3);
    engine::log::SetConsole(true);
    EXPECT_FALSE(scene().empty());
}

INSTANTIATE_TEST_SUITE_P(Scenes, DispatcherInEveryScene,
                         ::testing::Values("Splash", "Loading", "Wait", "Login", "Menu",
                                           "TableTennis"));

class Dispatcher : public startup::StartUp {};

TEST_F(Dispatcher, GuardsOwnersAndTheDispatchersOwnPart) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("Menu", 20));
    engine::Object watcher;
    std::vector<std::string> opened;
    TennisEventManager::OnOpenUIScreen.Subscribe(
        watcher, [&](const std::string& name) { opened.push_back(name); });
    engine::log::Capture log;

    // A match message in the lobby is dropped and changes nothing.
    GS::Inst->gameMode = GameMode::Offline;
    SocketHandler::OnSocketResponse.Raise(Json{{"en", "TIME_START"}, {"data", {{"st", 10}}}});
    EXPECT_EQ(GS::Inst->gameMode, GameMode::Offline);
    EXPECT_TRUE(log.Contains("\"TIME_START\" dropped in scene \"Menu\""));

    // "OFR": no coins opens the not-enough dialog, any other value the bet screen.
    SocketHandler::OnSocketResponse.Raise(
        Json{{"en", "OFR"}, {"data", {{"coins", 0}, {"table", false}}}});
    SocketHandler::OnSocketResponse.Raise(
        Json{{"en", "OFR"}, {"data", {{"coins", -5}, {"table", false}}}});
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(screen::NotEnough),
                                                std::string(screen::SelectCoin)}));

    // Coins reach the record; an owner that this lobby lacks is named.
    SocketHandler::OnSocketResponse.Raise(
        Json{{"en", "update_coins"}, {"data", {{"coins", 4321}}}});
    EXPECT_EQ(GS::Inst->userInfo.Coins, "4321");
    SocketHandler::OnSocketResponse.Raise(Json{{"en", "COINS_STORER"}, {"data", Json::object()}});
    EXPECT_TRUE(log.Contains("\"COINS_STORER\" dropped, no store in scene \"Menu\""));
    SocketHandler::OnSocketResponse.Raise(Json{{"en", "ERROR"}, {"data", Json::object()}});
    EXPECT_TRUE(log.Contains("<color=red><b>ERROR OCCURED</b></color>"));
    SocketHandler::OnSocketResponse.Raise(Json{{"en", "NOT_A_CODE"}});
    EXPECT_TRUE(log.Contains("unknown code \"NOT_A_CODE\" ignored"));

    // A screen's handler lives as long as the screen.
    ASSERT_TRUE(SocketEventReceiver::Inst->HasOwner("PD"));
    GS::Inst->LoadNextScene("Login");
    ASSERT_TRUE(RunUntilScene("Login", 5));
    EXPECT_FALSE(SocketEventReceiver::Inst->HasOwner("PD"));
    EXPECT_TRUE(SocketEventReceiver::Inst->HasOwner("HTHR"));  // taken in any scene
}

}  // namespace
