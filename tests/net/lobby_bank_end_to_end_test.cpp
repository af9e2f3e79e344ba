// The lobby's economy against the real development server: a guest signs in,
// converts coins into bats at the server's price, asks for a stake above the
// balance and is refused, runs out of coins and gets the not-enough dialog,
// and, on another account, has a stake accepted and reaches the toss
// screen's search. The game plays by automation script; a failed step ends
// the script with its line, which the test shows. Skipped when tt-server or
// the game is not built.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/OnlinePlay.h"

namespace {

class LobbyBankEndToEnd : public nettest::OnlinePlay {
  protected:
    void SetUp() override {
        OnlinePlay::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        StartServer();
    }

    // Runs `script` as a fresh guest (a data folder of its own) in the lobby
    // and expects it to finish with status 0; the limit is a safety net
    // against a hang.
    void RunAsGuest(const std::string& name, const std::string& script) {
        nettest::ChildProcess& game = StartGame(name, kGuestSignIn + kInTheLobby + script);
        EXPECT_EQ(game.Wait(std::chrono::seconds(150)), 0) << game.output();
    }

    // A new guest's lobby: 1,000 coins, bats at 500 coins each, the daily bat
    // offered.
    static inline const std::string kInTheLobby =
        "until-visible Canvas/Dashboard/CoinToBatBtn 30\n"
        "until-text \"1,000\" 10\n"
        // A new account's daily bat is due: taken later, the screen goes.
        "until-visible MagicLater 10\n"
        "click MagicLater\n"
        "wait-real 2\n";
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
