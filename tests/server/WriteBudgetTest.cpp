// The write budget on its own: which connections it closes when the total is
// reached, and that its counts stay exact when closing races with admitting.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "server/ServerCore.h"

namespace {

using server::WriteBudget;
using Admission = WriteBudget::Admission;

// Accounts joined to one budget; `closed` lists the ones the budget closed, in order.
struct Connections {
    WriteBudget budget;
    std::vector<std::unique_ptr<WriteBudget::Account>> accounts;
    std::vector<size_t> closed;

    Connections(std::uint64_t total, std::uint64_t perConnection, size_t count)
        : budget(total, perConnection) {
        for (size_t i = 0; i < count; ++i) {
            accounts.push_back(std::make_unique<WriteBudget::Account>());
            budget.Join(*accounts.back(), [this, i] { closed.push_back(i); });
        }
    }
    ~Connections() {
        for (auto& account : accounts) budget.Leave(*account);
    }
    WriteBudget::Account& operator[](size_t i) { return *accounts[i]; }
};

TEST(WriteBudget, CountsWhatIsAdmittedAndReleased) {
    Connections c(1000, 1000, 2);
    EXPECT_EQ(c.budget.Admit(c[0], 300), Admission::Admitted);
    EXPECT_EQ(c.budget.Admit(c[1], 500), Admission::Admitted);
    c.budget.Release(c[0], 300);
    EXPECT_EQ(c.budget.Admit(c[1], 200), Admission::Admitted);
    EXPECT_EQ(c.budget.Pending(), 700u);
    EXPECT_EQ(c.budget.Peak(), 800u);
    // Leaving gives back what the connection still held.
    c.budget.Leave(c[1]);
    c.accounts.pop_back();
    EXPECT_EQ(c.budget.Pending(), 0u);
    EXPECT_TRUE(c.closed.empty());
}

TEST(WriteBudget, AConnectionAboveItsOwnBoundIsRefusedAlone) {
    Connections c(10000, 500, 2);
    EXPECT_EQ(c.budget.Admit(c[0], 300), Admission::Admitted);
    EXPECT_EQ(c.budget.Admit(c[1], 400), Admission::Admitted);
    EXPECT_EQ(c.budget.Admit(c[0], 201), Admission::OverOwnBound);
    EXPECT_EQ(c.budget.Pending(), 700u);
    EXPECT_EQ(c.budget.ClosedOverOwnBound(), 1u);
    EXPECT_EQ(c.budget.ClosedOverTotal(), 0u);
    EXPECT_TRUE(c.closed.empty());
}

TEST(WriteBudget, AtTheTotalTheBiggestHoldersAreClosedFirst) {
    struct Case {
        const char* name;
        std::vector<std::uint64_t> held;
        size_t asking;
        std::uint64_t frame;
        Admission expected;
        std::vector<size_t> closed;  // by the budget's callback, in order
        std::uint64_t closedCount;   // including the asking one
    };
    using enum WriteBudget::Admission;
    const Case cases[] = {
        {"fits exactly", {100, 200, 300}, 0, 400, Admitted, {}, 0},
        {"the biggest other goes", {100, 200, 300}, 0, 500, Admitted, {2}, 1},
        {"largest first until it fits", {100, 350, 300, 200}, 0, 700, Admitted, {1, 2}, 2},
        {"the asking one holds the most", {600, 200, 100}, 0, 150, ClosedForTotal, {}, 1},
        {"a bigger one, then the asking one", {300, 400, 200}, 0, 700, ClosedForTotal, {1}, 2},
        {"the frame counts for no one's rank", {100, 200, 300}, 0, 800, Admitted, {2, 1}, 2},
        {"above the total alone: only the asking", {0, 300, 0}, 0, 1200, OverOwnBound, {}, 0},
    };
    const std::uint64_t total = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Connections on(total, 100000, c.held.size());
        for (size_t i = 0; i < c.held.size(); ++i)
            if (c.held[i] > 0) {
                ASSERT_EQ(on.budget.Admit(on[i], c.held[i]), Admission::Admitted);
            }
        EXPECT_EQ(on.budget.Admit(on[c.asking], c.frame), c.expected);
        EXPECT_EQ(on.closed, c.closed);
        EXPECT_EQ(on.budget.ClosedOverTotal(), c.closedCount);
        EXPECT_LE(on.budget.Peak(), total);
        // What is still counted is exactly what the open connections hold.
        std::uint64_t open = 0;
        for (size_t i = 0; i < c.held.size(); ++i) {
            bool gone = std::find(c.closed.begin(), c.closed.end(), i) != c.closed.end() ||
                        (i == c.asking && c.expected == Admission::ClosedForTotal);
            bool admitted = i == c.asking && c.expected == Admission::Admitted;
            if (!gone) open += c.held[i] + (admitted ? c.frame : 0);
        }
        EXPECT_EQ(on.budget.Pending(), open);
        // A closed connection is admitted nothing more, and what it gives back
        // later was already taken off.
        for (size_t i : c.closed) {
            EXPECT_EQ(on.budget.Admit(on[i], 1), Admission::ClosedForTotal);
            on.budget.Release(on[i], c.held[i]);
        }
        EXPECT_EQ(on.budget.Pending(), open);
    }
}

// Several threads admit, release and close each other at once; whatever the
// interleaving, the total never passes the bound and ends at zero.
TEST(WriteBudget, StaysExactAcrossThreads) {
    constexpr std::uint64_t kTotal = 64 * 1024;
    WriteBudget budget(kTotal, kTotal / 2);
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&budget, t] {
            for (int round = 0; round < 200; ++round) {
                WriteBudget::Account account;
                budget.Join(account, [] {});
                for (int i = 0; i < 50; ++i) {
                    std::uint64_t bytes = 512 + 97 * ((t + i + round) % 37);
                    if (budget.Admit(account, bytes) != Admission::Admitted) break;
                    if (i % 3 == 2) budget.Release(account, bytes);
                }
                budget.Leave(account);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(budget.Pending(), 0u);
    EXPECT_LE(budget.Peak(), kTotal);
}

}  // namespace
