#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "cluster/TwoInstances.h"
#include "server/cluster/Presence.h"
#include "server/cluster/SharedQueue.h"

namespace {

using cluster::Presence;
using cluster::QueueChoice;
using cluster::SharedQueue;
using namespace std::chrono_literals;

class SharedQueueTest : public clustertest::TwoInstances {
  protected:
    void SetUp() override {
        TwoInstances::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        presenceA_.Heartbeat();
        presenceB_.Heartbeat();
    }

    Presence presenceA_{linkA_, Keys(), idA_, {.lease = 60s}};
    Presence presenceB_{linkB_, Keys(), idB_, {.lease = 60s}};
    SharedQueue queueA_{linkA_, Keys(), idA_};
    SharedQueue queueB_{linkB_, Keys(), idB_};
};

TEST_F(SharedQueueTest, PairsOnlyTheSameChoiceOnAnyInstance) {
    struct Step {
        SharedQueue* queue;
        std::int64_t player;
        QueueChoice choice;
        std::int64_t opponent;  // 0: waits
        const std::string* opponentInstance;
    };
    const Step steps[] = {
        {&queueA_, 1, {1, 100}, 0, nullptr},
        {&queueA_, 2, {3, 100}, 0, nullptr},  // other games
        {&queueB_, 3, {1, 200}, 0, nullptr},  // other stake
        {&queueB_, 4, {1, 100}, 1, &idA_},
        {&queueB_, 5, {1, 100}, 0, nullptr},  // 1 is taken: 5 waits
        {&queueA_, 6, {3, 100}, 2, &idA_},
        {&queueA_, 7, {1, 200}, 3, &idB_},
        {&queueA_, 8, {5, 0}, 0, nullptr},
        {&queueB_, 9, {5, 0}, 8, &idA_},
        {&queueB_, 10, {5, 0}, 0, nullptr},
        {&queueB_, 11, {1, 100}, 5, &idB_},
    };
    std::map<std::int64_t, std::uint64_t> tickets;
    std::set<std::uint64_t> ticketsGiven;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.player);
        const SharedQueue::Joined joined = step.queue->Enqueue(step.player, step.choice);
        ASSERT_TRUE(joined.answered);
        if (step.opponent == 0) {
            EXPECT_FALSE(joined.opponent);
            EXPECT_TRUE(ticketsGiven.insert(joined.ticket).second);
            tickets[step.player] = joined.ticket;
        } else {
            ASSERT_TRUE(joined.opponent);
            EXPECT_EQ(joined.opponent->player, step.opponent);
            EXPECT_EQ(joined.opponent->instance, *step.opponentInstance);
            EXPECT_EQ(joined.opponent->ticket, tickets[step.opponent]);
        }
    }
    EXPECT_TRUE(queueA_.Remove(10));  // the one left
    EXPECT_FALSE(queueA_.Remove(10));
}

TEST_F(SharedQueueTest, ANewChoiceReplacesTheOldAndTicketsGuardLateCalls) {
    const std::uint64_t first = queueA_.Enqueue(1, {1, 100}).ticket;
    const std::uint64_t second = queueB_.Enqueue(1, {3, 50}).ticket;  // on B after a reconnect
    EXPECT_NE(first, second);
    EXPECT_FALSE(queueA_.Enqueue(2, {1, 100}).opponent);  // 1 no longer waits there

    EXPECT_EQ(queueA_.TakeIfWaiting(1, first), std::nullopt);
    EXPECT_EQ(queueA_.TakeIfWaiting(1, second), (QueueChoice{3, 50}));
    EXPECT_EQ(queueA_.TakeIfWaiting(1, second), std::nullopt);
    EXPECT_FALSE(queueB_.Enqueue(3, {3, 50}).opponent);  // 1 was taken out
    EXPECT_TRUE(queueB_.Remove(2));
    EXPECT_FALSE(queueA_.Enqueue(4, {1, 100}).opponent);
}

TEST_F(SharedQueueTest, AWaiterOfAKilledInstanceIsNeverPaired) {
    const std::string idC = cluster::NewInstanceId();
    Presence presenceC(linkA_, Keys(), idC, {.lease = 200ms});
    SharedQueue queueC(linkA_, Keys(), idC);
    presenceC.Heartbeat();
    ASSERT_FALSE(queueC.Enqueue(1, {1, 100}).opponent);
    // C's heartbeat stops.
    ASSERT_TRUE(Eventually([&] { return !presenceA_.InstanceAlive(idC); }));
    EXPECT_FALSE(queueB_.Enqueue(2, {1, 100}).opponent);
    const SharedQueue::Joined joined = queueA_.Enqueue(3, {1, 100});
    ASSERT_TRUE(joined.opponent);
    EXPECT_EQ(joined.opponent->player, 2);
    EXPECT_FALSE(queueA_.Remove(1));  // dropped when the pairing met it
}

TEST_F(SharedQueueTest, TwoInstancesPairingAtOnceTakeEachPlayerOnce) {
    constexpr int kPlayersEach = 300;
    const QueueChoice choices[] = {{1, 100}, {3, 100}};
    struct Result {
        std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
        bool allAnswered = true;
    };
    auto run = [&](SharedQueue& queue, std::int64_t firstPlayer, Result& result) {
        for (int i = 0; i < kPlayersEach; ++i) {
            const std::int64_t player = firstPlayer + i;
            const SharedQueue::Joined joined = queue.Enqueue(player, choices[i % 2]);
            result.allAnswered = result.allAnswered && joined.answered;
            if (joined.opponent) result.pairs.emplace_back(player, joined.opponent->player);
        }
    };
    Result a, b;
    std::thread threadA([&] { run(queueA_, 1, a); });
    std::thread threadB([&] { run(queueB_, 100001, b); });
    threadA.join();
    threadB.join();
    ASSERT_TRUE(a.allAnswered && b.allAnswered);

    std::map<std::int64_t, int> timesPaired;
    for (const Result* result : {&a, &b}) {
        for (const auto& [player, opponent] : result->pairs) {
            ++timesPaired[player];
            ++timesPaired[opponent];
            // The same choice: both even or both odd positions in their runs.
            EXPECT_EQ((player - 1) % 2, (opponent - 1) % 2) << player << " " << opponent;
        }
    }
    // An even number of players of each choice: nobody is left waiting.
    EXPECT_EQ(timesPaired.size(), 2u * kPlayersEach);
    for (const auto& [player, times] : timesPaired) EXPECT_EQ(times, 1) << player;
}

}  // namespace
