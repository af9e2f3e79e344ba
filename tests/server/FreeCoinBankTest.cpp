#include <gtest/gtest.h>

#include "TempDir.h"
#include "TestDatabase.h"
#include "server/AccountStore.h"
#include "server/FreeCoinBank.h"

namespace {

using server::FreeCoinBank;
using server::FreeCoinRules;

constexpr std::int64_t kStart = 1'700'000'000;
const FreeCoinRules kRules{60, 10, 5};  // a batch of 10 a minute, 5 batches at most

TEST(FreeCoinBank, WaitingCoinsAndTheCountDownFollowTheClock) {
    struct Case {
        std::int64_t elapsed, waiting, secondsToNext;
    };
    const Case cases[] = {
        {0, 0, 60},   {1, 0, 59},   {59, 0, 1},    {60, 10, 60}, {61, 10, 59},
        {299, 40, 1}, {300, 50, 0}, {9999, 50, 0}, {-30, 0, 60},  // a clock that went back
    };
    for (const Case& c : cases) {
        auto state = FreeCoinBank::Compute(kRules, c.elapsed);
        EXPECT_EQ(state.waiting, c.waiting) << c.elapsed;
        EXPECT_EQ(state.secondsToNext, c.secondsToNext) << c.elapsed;
    }
    EXPECT_EQ(FreeCoinBank::Compute({0, 10, 5}, 100).waiting, 0);  // no period: nothing accrues
}

class FreeCoinBankOnEachEngine : public servertest::OnEachEngine {};

// The restart opens the same database again: the SQLite file, or the same
// PostgreSQL database.
TEST_P(FreeCoinBankOnEachEngine, CollectingPaysOnceKeepsTheProgressAndSurvivesARestart) {
    testing_support::TempDir dir("freecoins");
    const std::string database = postgres() ? this->database() : dir / "bank.db";
    std::int64_t player = 0;
    {
        server::Storage storage;
        ASSERT_TRUE(storage.Open(database));
        server::AccountStore accounts(storage);
        player = accounts.CreateGuest("device-1", "Guest", 100, kStart)->id;
        FreeCoinBank bank(storage, kRules);
        EXPECT_FALSE(bank.State(player + 1, kStart).has_value());
        EXPECT_FALSE(bank.Collect(player + 1, kStart).has_value());

        auto paid = bank.Collect(player, kStart + 150);  // two batches and half a period
        ASSERT_TRUE(paid);
        EXPECT_EQ(paid->coins, 20);
        EXPECT_EQ(paid->balance, 120);
        auto again = bank.Collect(player, kStart + 150);
        EXPECT_EQ(again->coins, 0);  // the same batches are not paid twice
        EXPECT_EQ(bank.State(player, kStart + 150)->secondsToNext, 30);
    }
    server::Storage reopened;
    ASSERT_TRUE(reopened.Open(database));
    FreeCoinBank bank(reopened, kRules);
    EXPECT_EQ(bank.State(player, kStart + 180)->waiting, 10);
    // At the cap the waiting time is lost, not kept: accrual starts afresh.
    auto capped = bank.Collect(player, kStart + 120 + 600);
    EXPECT_EQ(capped->coins, 50);
    EXPECT_EQ(capped->balance, 170);
    EXPECT_EQ(bank.State(player, kStart + 720)->secondsToNext, 60);
    EXPECT_EQ(server::AccountStore(reopened).FindById(player)->coins, 170);
}

TT_ON_EACH_ENGINE(FreeCoinBankOnEachEngine);

}  // namespace
