/*
 * Exercises the process-wide notification centre: registering observers by name, posting to them,
 * removing them and shutting the centre down. Observers write what they receive into a journal,
 * and the tests compare its entries and their order, or read captured log lines. The centre is
 * shared static state, so the fixture shuts it down before and after each test. The last tests
 * change the observer list from inside a receiver, while a delivery is still running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "services/NotificationCentre.h"

namespace {

// Answers "OnClick" by adding "name:data" to the journal. The stored function keeps this object's
// address and the journal pointer, so a Recorder must not be copied or moved once made, and the
// journal must outlive it.
struct Recorder : NotificationObserver {
    explicit Recorder(std::string n, std::vector<std::string>* journal) : NotificationObserver(n) {
        SetMethod("OnClick", [this, journal](const Notification& note) {
            std::string data;
            // The pointer form of any_cast gives null for another type or no data instead of
            // throwing, so a post without data is recorded as "a:". Only a std::string counts,
            // which is why the tests post std::string("x") and not a bare literal.
            if (const auto* text = std::any_cast<std::string>(&note.Data)) data = *text;
            journal->push_back(name + ":" + data);
        });
    }
};

// Observers local to a test body are destroyed before TearDown runs, so Shutdown there may meet a
// list that still names observers already gone. The journal is a member and outlives them.
class NotificationCentreTest : public ::testing::Test {
  protected:
    void SetUp() override { NotificationCentre::Shutdown(); }
    void TearDown() override { NotificationCentre::Shutdown(); }
    std::vector<std::string> journal;
};

// Exists only looks, while Instance makes the centre, so the order of these checks matters.
TEST_F(NotificationCentreTest, MadeOnFirstUseWithItsNameAndGoneAfterShutdown) {
    EXPECT_FALSE(NotificationCentre::Exists());
    EXPECT_EQ(NotificationCentre::Instance().name(), "NotificationCentre");
    EXPECT_TRUE(NotificationCentre::Exists());
    NotificationCentre::Shutdown();
    EXPECT_FALSE(NotificationCentre::Exists());
}

TEST_F(NotificationCentreTest, DeliversToEveryObserverInOrderWithTheData) {
    Recorder a("a", &journal), b("b", &journal);
    NotificationCentre::AddObserver(a, "OnClick");
    NotificationCentre::AddObserver(b, "OnClick");
    NotificationCentre::PostNotification(nullptr, "OnClick", std::string("x"));
    EXPECT_EQ(journal, (std::vector<std::string>{"a:x", "b:x"}));
}

// The count shows that the second registration was not stored, and the journal that one post gives
// one call.
TEST_F(NotificationCentreTest, ObserverRegisteredTwiceUnderOneNameIsCalledOnce) {
    Recorder a("a", &journal);
    NotificationCentre::AddObserver(a, "OnClick");
    NotificationCentre::AddObserver(a, "OnClick");
    EXPECT_EQ(NotificationCentre::Instance().ObserverCount("OnClick"), 1u);
    NotificationCentre::PostNotification(nullptr, "OnClick");
    EXPECT_EQ(journal, (std::vector<std::string>{"a:"}));
}

// The capture has to stand before the calls whose lines it collects. The expected texts are
// matched letter for letter, spelling included.
TEST_F(NotificationCentreTest, EmptyNamesAreRefusedWithTheirLogLines) {
    Recorder a("a", &journal);
    engine::log::Capture log;
    NotificationCentre::AddObserver(a, "");
    NotificationCentre::PostNotification(nullptr, "");
    EXPECT_TRUE(log.Contains("Null name specificed for notification in AddObserver."));
    EXPECT_TRUE(log.Contains("Null name sent to PostNotification."));
    EXPECT_FALSE(NotificationCentre::Instance().HasName(""));
    EXPECT_TRUE(journal.empty());
}

// Posts a filled Notification instead of a sender and a name, so the log line can show both
// fields.
TEST_F(NotificationCentreTest, UnknownNameIsLoggedWithTheSender) {
    engine::log::Capture log;
    Notification note;
    note.SenderName = "PauseBtn";
    note.FunctionName = "OnPause";
    NotificationCentre::PostNotification(note);
    EXPECT_TRUE(log.Contains("Notificaiton: OnPause Sent by: PauseBtn not found in Notify list."));
}

TEST_F(NotificationCentreTest, RemovingTheLastObserverRemovesTheName) {
    Recorder a("a", &journal), b("b", &journal);
    NotificationCentre::AddObserver(a, "OnClick");
    NotificationCentre::AddObserver(b, "OnClick");
    NotificationCentre::RemoveObserver(a, "OnClick");
    EXPECT_TRUE(NotificationCentre::Instance().HasName("OnClick"));
    // Posted between the two removals: the name is still known, but only b may hear it.
    NotificationCentre::PostNotification(nullptr, "OnClick");
    NotificationCentre::RemoveObserver(b, "OnClick");
    EXPECT_FALSE(NotificationCentre::Instance().HasName("OnClick"));
    EXPECT_EQ(journal, (std::vector<std::string>{"b:"}));
}

TEST_F(NotificationCentreTest, DestroyedObserverIsNotCalledAndIsDropped) {
    auto gone = std::make_unique<Recorder>("gone", &journal);
    NotificationCentre::AddObserver(*gone, "OnClick");
    // Destroyed while still registered, with no RemoveObserver before it. The following post has
    // to pass over it and drop the name, which has no observer left.
    gone.reset();
    NotificationCentre::PostNotification(nullptr, "OnClick");
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(NotificationCentre::Instance().HasName("OnClick"));
}

// The observer without a method is registered first, so the entry from a proves that the delivery
// goes on past it. The capture starts after the registrations and covers the post alone.
TEST_F(NotificationCentreTest, ObserverWithoutTheMethodIsSkippedQuietly) {
    NotificationObserver silent("silent");
    Recorder a("a", &journal);
    NotificationCentre::AddObserver(silent, "OnClick");
    NotificationCentre::AddObserver(a, "OnClick");
    engine::log::Capture log;
    NotificationCentre::PostNotification(nullptr, "OnClick");
    EXPECT_EQ(journal, (std::vector<std::string>{"a:"}));
    EXPECT_TRUE(log.lines().empty());
}

// An observer added during a delivery waits for the next post, while one removed loses its call at
// once. In the second round the receiver adds and removes the same two again, which changes
// nothing: late is still called once.
TEST_F(NotificationCentreTest, ChangesMadeByAReceiverDuringDeliveryAreSafe) {
    Recorder late("late", &journal), removed("removed", &journal);
    NotificationObserver first("first");
    first.SetMethod("OnClick", [&](const Notification&) {
        journal.push_back("first");
        NotificationCentre::AddObserver(late, "OnClick");
        NotificationCentre::RemoveObserver(removed, "OnClick");
    });
    NotificationCentre::AddObserver(first, "OnClick");
    NotificationCentre::AddObserver(removed, "OnClick");
    NotificationCentre::PostNotification(nullptr, "OnClick");
    EXPECT_EQ(journal, (std::vector<std::string>{"first"}));
    journal.clear();
    NotificationCentre::PostNotification(nullptr, "OnClick");
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "late:"}));
}

// The victim is registered behind the killer, so it dies while its own call is still to come.
// Afterwards the count is 1, as only the killer remains.
TEST_F(NotificationCentreTest, ReceiverDestroyingALaterObserverStopsItsCall) {
    auto victim = std::make_unique<Recorder>("victim", &journal);
    NotificationObserver killer("killer");
    killer.SetMethod("OnClick", [&](const Notification&) { victim.reset(); });
    NotificationCentre::AddObserver(killer, "OnClick");
    NotificationCentre::AddObserver(*victim, "OnClick");
    NotificationCentre::PostNotification(nullptr, "OnClick");
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(NotificationCentre::Instance().ObserverCount("OnClick"), 1u);
}

// The centre disappears in the middle of its own delivery, and the observer behind must not be
// called. Exists is asked rather than Instance, which would make a new centre.
TEST_F(NotificationCentreTest, ShutdownFromAReceiverEndsTheDelivery) {
    Recorder after("after", &journal);
    NotificationObserver quitter("quitter");
    quitter.SetMethod("OnClick", [](const Notification&) { NotificationCentre::Shutdown(); });
    NotificationCentre::AddObserver(quitter, "OnClick");
    NotificationCentre::AddObserver(after, "OnClick");
    NotificationCentre::PostNotification(nullptr, "OnClick");
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(NotificationCentre::Exists());
}

}  // namespace
