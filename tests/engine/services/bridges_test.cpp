/*
 * Covers the desktop and the fake versions of sharing, photo picking, local notifications, billing
 * and interstitial ads. The desktop versions write a file, log, or report that the feature is
 * unavailable, while the fakes record calls and let the test trigger the answers. Desktop billing
 * and ad events go through a ManualQueue: a test makes its calls, checks that nothing has arrived
 * yet, then runs the queue. Callbacks and listeners are tied to the life() of an Object, and a
 * destroyed Object no longer gets its events.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Log.h"
#include "engine/services/Billing.h"
#include "engine/services/DataDir.h"
#include "engine/services/InterstitialAds.h"
#include "engine/services/LocalNotifications.h"
#include "engine/services/ManualQueue.h"
#include "engine/services/PhotoPicker.h"
#include "engine/services/Share.h"
#include "engine/services/TempFolder.h"

namespace engine {
namespace {

using testing_support::ManualQueue;
using testing_support::ModeOf;
using testing_support::ReadText;
using testing_support::TempFolder;

TEST(Share, TheDesktopKeepsTheTextInTheDataFolderAndLogsIt) {
    TempFolder dir;
    // The data folder is process-wide, so it is cleared again at the end; later tests would
    // otherwise point into a removed folder.
    SetDataDir(dir.path());
    const std::string text =
        "Join me on Most Popular & Traditional Tennis!\nhttps://example.com/ref/AB12";
    log::Capture capture;
    EXPECT_TRUE(Share::ShareText("Table-Tennis", text));
    // The file holds the subject, an empty line, the text and a final line break.
    EXPECT_EQ(ReadText(dir.File("shared-text.txt")), "Table-Tennis\n\n" + text + "\n");
    EXPECT_EQ(ModeOf(dir.File("shared-text.txt")), 0600u);
    EXPECT_TRUE(capture.Contains("Share: Table-Tennis: Join me"));
    SetDataDir("");
}

TEST(Share, TheInstalledSheetGetsTheCalls) {
    RecordingShareSheet sheet;
    Share::SetSheet(&sheet);
    EXPECT_TRUE(Share::ShareText("s", "t"));
    // The installed pointer refers to a local object, so it has to be cleared before the test
    // returns.
    Share::SetSheet(nullptr);
    ASSERT_EQ(sheet.shared.size(), 1u);
    EXPECT_EQ(sheet.shared[0].subject, "s");
    EXPECT_EQ(sheet.shared[0].text, "t");
}

TEST(PhotoPicker, TheDesktopHasNoneAndTheFakeDeliversToLiveOwners) {
    UnavailablePhotoPicker desktop;
    log::Capture capture;
    bool called = false;
    // A false result means that no request was started, so the callback must not run either;
    // `called` is checked at the end of the test.
    EXPECT_FALSE(desktop.Pick(PhotoSource::Gallery, Object::Process().life(),
                              [&](const std::string&) { called = true; }));
    EXPECT_TRUE(capture.Contains("no gallery"));

    FakePhotoPicker fake;
    std::string got;
    Object screen;
    auto closed = std::make_unique<Object>();
    EXPECT_TRUE(fake.Pick(PhotoSource::Gallery, screen.life(),
                          [&](const std::string& path) { got = path; }));
    EXPECT_TRUE(
        fake.Pick(PhotoSource::Camera, closed->life(), [&](const std::string&) { called = true; }));
    // The second request loses its owner while it is still waiting. Complete then delivers to one
    // of the two requests and returns 1.
    closed.reset();
    EXPECT_EQ(fake.Complete("/sdcard/DCIM/me.jpg"), 1);
    EXPECT_EQ(got, "/sdcard/DCIM/me.jpg");
    EXPECT_FALSE(called);
    EXPECT_EQ(fake.Complete("/again.jpg"), 0);  // each request is answered once
    // The record of what was asked keeps both requests, including the one whose owner was gone.
    EXPECT_EQ(fake.asked.size(), 2u);
}

TEST(LocalNotifications, TheDesktopLogsAndTheFakeRecords) {
    LoggingNotifications desktop;
    log::Capture capture;
    desktop.Schedule(
        {"Table-Tennis", "Table-Tennis", "Opponent is waiting,Please take your turn", 5});
    desktop.CancelAll();
    EXPECT_TRUE(capture.Contains(
        "Local notification in 5 s: Table-Tennis: Opponent is waiting,Please take your turn"));
    EXPECT_TRUE(capture.Contains("Local notifications cancelled"));

    RecordingNotifications fake;
    LocalNotifications::SetCurrent(&fake);
    // The calls go through Current() to show that the installed object is the one that receives
    // them.
    LocalNotifications::Current()->Schedule({"t", "k", "m", 5});
    LocalNotifications::Current()->CancelAll();
    LocalNotifications::SetCurrent(nullptr);
    ASSERT_EQ(fake.scheduled.size(), 1u);
    EXPECT_EQ(fake.scheduled[0].delaySeconds, 5);
    EXPECT_EQ(fake.cancels, 1);
}

// Turns each event into a text entry in order of arrival, so a test can compare the whole sequence
// at once.
struct BillingEvents : BillingListener {
    std::vector<std::string> seen;
    void OnBillingNotSupported(const std::string& e) override {
        seen.push_back("unsupported:" + e);
    }
    void OnInventoryQueryFailed(const std::string&) override { seen.push_back("inventory failed"); }
    void OnPurchaseFailed(const std::string&) override { seen.push_back("purchase failed"); }
    void OnConsumeFailed(const std::string&) override { seen.push_back("consume failed"); }
};

TEST(Billing, TheDesktopReportsNotSupportedAndFailsRequestsLater) {
    ManualQueue main;
    UnavailableBilling billing(main.poster());
    BillingEvents events;
    Object store;
    billing.SetListener(&events, store.life());
    billing.Init({"key", false, true});
    billing.QueryInventory({"coins_1"});
    billing.Purchase("coins_1", "");
    billing.Consume({});
    EXPECT_TRUE(events.seen.empty());  // nothing inside the calls
    // Init and the three requests queue one task each, and the events come out in the order of the
    // calls.
    EXPECT_EQ(main.RunAll(), 4);
    const std::vector<std::string> expected = {
        std::string("unsupported:") + UnavailableBilling::kNotAvailable, "inventory failed",
        "purchase failed", "consume failed"};
    EXPECT_EQ(events.seen, expected);
}

TEST(Billing, EventsForADeadListenerAreDropped) {
    ManualQueue main;
    UnavailableBilling billing(main.poster());
    BillingEvents events;
    auto store = std::make_unique<Object>();
    billing.SetListener(&events, store->life());
    billing.Purchase("rackets_1", "");
    // The task was queued while the owner was alive, so it still runs and is counted as 1, but its
    // event is dropped at delivery.
    store.reset();
    EXPECT_EQ(main.RunAll(), 1);
    EXPECT_TRUE(events.seen.empty());
    billing.Purchase("rackets_1", "");  // no live listener: nothing is queued
    EXPECT_EQ(main.pending(), 0u);
}

TEST(Billing, TheFakeRecordsCalls) {
    FakeBilling billing;
    BillingEvents events;
    Object store;
    billing.SetListener(&events, store.life());
    billing.MapSku("coins_1", "coins_1");
    billing.Init({"key", false, true});
    billing.Purchase("coins_1", "");
    // A mapping is recorded as its two names joined by an equals sign.
    EXPECT_EQ(billing.mapped, std::vector<std::string>{"coins_1=coins_1"});
    EXPECT_EQ(billing.purchases, std::vector<std::string>{"coins_1"});
    ASSERT_EQ(billing.listener(), &events);
    // The test plays the part of the store here and calls the listener directly, with no queue in
    // between.
    billing.listener()->OnPurchaseFailed("user cancelled");
    EXPECT_EQ(events.seen, std::vector<std::string>{"purchase failed"});
}

// Keeps ad events as text in order of arrival; a load failure also carries its message.
struct AdEvents : InterstitialListener {
    std::vector<std::string> seen;
    void OnAdLoaded() override { seen.push_back("loaded"); }
    void OnAdFailedToLoad(const std::string& m) override { seen.push_back("failed:" + m); }
    void OnAdOpening() override { seen.push_back("opening"); }
    void OnAdClosed() override { seen.push_back("closed"); }
};

TEST(InterstitialAds, TheDesktopNeverLoadsAndSaysSoLater) {
    ManualQueue main;
    UnavailableAdNetwork network(main.poster());
    AdEvents events;
    Object manager;
    auto ad = network.CreateInterstitial("ca-app-pub-1/2", &events, manager.life());
    ad->Load();
    EXPECT_TRUE(events.seen.empty());
    // Load queues its failure instead of reporting it inside the call, which is why the list was
    // still empty one line earlier.
    EXPECT_EQ(main.RunAll(), 1);
    EXPECT_EQ(events.seen, std::vector<std::string>{std::string("failed:") +
                                                    UnavailableAdNetwork::kNotAvailable});
    EXPECT_FALSE(ad->IsLoaded());
    ad->Show();  // harmless
    EXPECT_EQ(events.seen.size(), 1u);
}

TEST(InterstitialAds, TheFakeShowsALoadedAdOnce) {
    FakeAdNetwork network;
    AdEvents events;
    Object manager;
    auto ad = network.CreateInterstitial("unit", &events, manager.life());
    ASSERT_EQ(network.ads().size(), 1u);
    // This refers to the fake's side of the ad that `ad` controls. It must not be used after
    // ad.reset(), which takes the ad out of the network's list.
    FakeAdNetwork::Ad& fake = *network.ads()[0];
    ad->Load();
    ad->Show();  // not loaded yet: nothing
    fake.FinishLoading(true);
    EXPECT_TRUE(ad->IsLoaded());
    // The first Show uses up the loaded ad and the second does nothing. Together with the early
    // Show before loading, three calls give one "opening" and a show count of 1.
    ad->Show();
    ad->Show();
    fake.Close();
    EXPECT_EQ(events.seen, (std::vector<std::string>{"loaded", "opening", "closed"}));
    EXPECT_EQ(fake.loads, 1);
    EXPECT_EQ(fake.shows, 1);
    ad.reset();
    EXPECT_TRUE(network.ads().empty());
    EXPECT_EQ(network.destroyed, 1);
}

}  // namespace
}  // namespace engine
