// Free coins with the real game and the real development server, on a
// one-minute period: the lobby counts down, the batch arrives when the count
// reaches zero, collecting it moves it to the balance on the server and in the
// header, and after both are restarted the bank still agrees. The day's bonus
// racket, claimed on the way, is kept too and not offered again.

#include "net/OnlinePlay.h"

namespace {

class FreeCoinsEndToEnd : public nettest::OnlinePlay {};

TEST_F(FreeCoinsEndToEnd, TheLobbyCountsDownCollectsAndTheBankKeepsItThroughRestarts) {
    const std::vector<std::string> oneMinute = {"--free_coin_minutes=1", "--free_coin_coins=25",
                                                "--starting_coins=1000", "--daily_bonus_rackets=2"};
    StartServer(oneMinute);
    nettest::ChildProcess& first =
        StartGame("player", std::string(kGuestSignIn) + R"(until-text "1,000" 10
until-visible MagicClaim 10
expect-text "You have got 2 FREE"
wait-real 1
click MagicClaim
wait-real 2
until-text "00:50" 20
until-text "00:00" 70
wait-real 2
click CollectCoinsBtn
until-text "1,025" 10
quit 0
)");
    ASSERT_EQ(first.Wait(std::chrono::seconds(150)), 0) << first.output();
    // The count-down came from the server's "BCTR", the coins from its "CBR".
    EXPECT_NE(first.output().find(R"("en":"CBR")"), std::string::npos) << first.output();
    EXPECT_NE(first.output().find(R"("coinsCount":1025)"), std::string::npos) << first.output();

    StopServer();
    StartServer(oneMinute);
    nettest::ChildProcess& again = StartGame("player", R"(until-scene Menu 60
until-text "1,025" 10
quit 0
)");
    ASSERT_EQ(again.Wait(std::chrono::seconds(90)), 0) << again.output();
    EXPECT_NE(again.output().find(R"("coins":1025)"), std::string::npos) << again.output();
    EXPECT_NE(again.output().find(R"("rackets":2)"), std::string::npos) << again.output();
    EXPECT_NE(again.output().find(R"("dailybonus":false)"), std::string::npos) << again.output();
}

}  // namespace
