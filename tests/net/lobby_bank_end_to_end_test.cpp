// The lobby's economy against the real development server: a guest signs in,
// converts coins into bats at the server's price, asks for a stake above the
// balance and is refused, runs out of coins and gets the not-enough dialog,
// and, on another account, has a stake accepted and reaches the toss
// screen's search. The game plays by automation script; a failed step ends
// the script with its line, which the test shows. Skipped when tt-server or
// the game is not built.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "net/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "E2E-key-0123456789abcdefghijklmn";
constexpr const char* kIv = "E2E-iv-012345678";

class LobbyBankEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string bin = TT_BINARY_DIR;
        serverBinary = bin + "/server/tt-server";
        gameBinary = bin + "/src/app/tabletennis";
        if (!fs::exists(serverBinary)) GTEST_SKIP() << "tt-server is not built";
        if (!fs::exists(gameBinary)) GTEST_SKIP() << "the game is not built";
        root = ::testing::TempDir() + "tt_lobby_bank_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root);
        port = nettest::FreeLoopbackPort();
        ASSERT_GT(port, 0);
        const std::string settings = root + "/server.json";
        std::ofstream(settings) << engine::json::Print({{"aes_key", kKey}, {"aes_iv", kIv}});
        ASSERT_TRUE(
            server.Start(serverBinary, {"--settings=" + settings, "--port=" + std::to_string(port),
                                        "--data_dir=" + root + "/server"}));
        std::string line = server.WaitForLine("development CA: ");
        ASSERT_FALSE(line.empty()) << server.output();
        caFile = line.substr(line.find("development CA: ") + 16);
    }

    void TearDown() override {
        game.Stop();
        server.Stop();
        if (!root.empty()) fs::remove_all(root);
    }

    // Runs `script` as a fresh guest (a data folder of its own) and expects it
    // to finish with status 0; the limit is a safety net against a hang.
    void RunAsGuest(const std::string& name, const std::string& script) {
        const std::string settings = root + "/" + name + ".json";
        const std::string scriptFile = root + "/" + name + ".script";
        std::ofstream(settings) << engine::json::Print(
            {{"server_type", 1},
             {"connection_type", 0},
             {"web_config_url_dev", "https://localhost:" + std::to_string(port) + "/"},
             {"socket_ca_file", caFile},
             {"aes_key", kKey},
             {"aes_iv", kIv}});
        std::ofstream(scriptFile) << kSignIn + script;
        ASSERT_TRUE(game.Start(gameBinary, {"--headless", "--settings", settings, "--data-dir",
                                            root + "/" + name, "--script", scriptFile}));
        EXPECT_EQ(game.Wait(std::chrono::seconds(150)), 0) << game.output();
    }

    // A new guest in the lobby: 1,000 coins, bats at 500 coins each, the daily
    // bat offered.
    static inline const std::string kSignIn =
        "until-scene Login 90\n"
        "click GuestBtn\n"
        "until-visible GuestPlayBtn 5\n"
        "click GuestPlayBtn\n"
        "until-scene Menu 60\n"
        "until-visible Canvas/Dashboard/CoinToBatBtn 30\n"
        "until-text \"1,000\" 10\n"
        // A new account's daily bat is due: taken later, the screen goes.
        "until-visible MagicLater 10\n"
        "click MagicLater\n"
        "wait-real 2\n";

    nettest::ChildProcess server, game;
    std::string serverBinary, gameBinary, root, caFile;
    int port = 0;
};

TEST_F(LobbyBankEndToEnd, CoinsBecomeBatsAndStakesBeyondTheBalanceAreRefused) {
    RunAsGuest("spender",
               // One bat at the server's price.
               "click Canvas/Dashboard/CoinToBatBtn\n"
               "until-visible Canvas/ConvertScreen/yes 5\n"
               "wait-real 1\n"
               "expect-text \"Would you like to convert 500\"\n"
               "click Canvas/ConvertScreen/yes\n"
               "until-text \"Coins converting to bat successfully !!\" 20\n"
               "wait-real 3\n"
               // A stake of 2,500 with 500 coins left: refused, the player is told.
               "click Canvas/Dashboard/OnlinePanel/OL\n"
               "until-visible SelectCoin/coin_bet_cointaner/contentRect/3/Select_play 20\n"
               "expect-text \"2,500\"\n"
               "click SelectCoin/coin_bet_cointaner/contentRect/3/Select_play\n"
               "until-text \"You don't have enough coins for this bet\" 20\n"
               "wait-real 1\n"
               "click Canvas/EnoughBetScreen/EnoughBetScreenPopup/EnoughOkay\n"
               // The last 500 coins into a bat, then any stake: not enough coins.
               "click Canvas/Header/HeaderOptions/Option0\n"
               "until-visible Canvas/Dashboard/CoinToBatBtn 10\n"
               "click Canvas/Dashboard/CoinToBatBtn\n"
               "until-visible Canvas/ConvertScreen/yes 5\n"
               "wait-real 1\n"
               "click Canvas/ConvertScreen/yes\n"
               "until-text \"Coins converting to bat successfully !!\" 20\n"
               "wait-real 3\n"
               "click Canvas/Dashboard/OnlinePanel/OL\n"
               "until-visible SelectCoin/coin_bet_cointaner/contentRect/0/Select_play 20\n"
               "click SelectCoin/coin_bet_cointaner/contentRect/0/Select_play\n"
               "until-text \"Don't Have Enough Coin!!\" 20\n"
               "quit 0\n");
    // The bank moved one bat's worth for each conversion.
    server.Drain();
    const std::string& log = server.output();
    size_t first = log.find("converted 500 coins into 1 rackets");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("converted 500 coins into 1 rackets", first + 1), std::string::npos);
}

TEST_F(LobbyBankEndToEnd, AnAcceptedStakeLeadsToTheSearchForAnOpponent) {
    RunAsGuest("player",
               "click Canvas/Dashboard/OnlinePanel/TL\n"
               "until-visible SelectCoin/coin_bet_cointaner/contentRect/1/Select_play 20\n"
               "click SelectCoin/coin_bet_cointaner/contentRect/1/Select_play\n"
               "until-visible Canvas/TossSelection/Globle 20\n"
               "expect-text \"Play Live Match THREE SET\"\n"
               "click Canvas/TossSelection/Globle\n"
               "until-visible Canvas/TossSelection/SearchingOpp 10\n"
               "quit 0\n");
}

}  // namespace
