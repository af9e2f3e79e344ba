// The services hand their results to the real frame loop: nothing runs inside
// the call, everything runs at the start of the next frame, owners checked.

#include <gtest/gtest.h>

#include <memory>

#include "engine/Runtime.h"
#include "engine/services/Billing.h"
#include "engine/services/FakeHttp.h"
#include "engine/services/Http.h"
#include "engine/services/MainThread.h"

namespace engine {
namespace {

TEST(RuntimeDelivery, HttpAnswersArriveInTheNextFrameForLiveOwnersOnly) {
    Runtime runtime;
    FakeHttp http;  // posts to the runtime
    Http::SetCurrent(&http);
    http.RespondOk("http://cfg.test/chooseServer", R"({"host":"h"})");
    Object screen;
    auto closed = std::make_unique<Object>();
    int live = 0, dead = 0;
    std::string body;
    Http::Get("http://cfg.test/chooseServer", screen, [&](HttpResult r) {
        ++live;
        body = r.body;
    });
    Http::Get("http://cfg.test/chooseServer", *closed, [&](HttpResult) { ++dead; });
    EXPECT_EQ(live, 0);
    closed.reset();
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(body, R"({"host":"h"})");
    EXPECT_EQ(dead, 0);
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(live, 1);  // delivered once
    Http::SetCurrent(nullptr);
}

TEST(RuntimeDelivery, WithoutARuntimePostedWorkIsDroppedNotRun) {
    ASSERT_EQ(Runtime::Inst, nullptr);
    bool ran = false;
    PostToMainThread([&] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST(RuntimeDelivery, DesktopBillingAnswersInTheNextFrame) {
    Runtime runtime;
    UnavailableBilling billing;
    struct Events : BillingListener {
        int unsupported = 0;
        void OnBillingNotSupported(const std::string&) override { ++unsupported; }
    } events;
    Object store;
    billing.SetListener(&events, store.life());
    billing.Init({});
    EXPECT_EQ(events.unsupported, 0);
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(events.unsupported, 1);
}

}  // namespace
}  // namespace engine
