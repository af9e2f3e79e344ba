// The trigger animator behind the start-up screens' animations.
#include <gtest/gtest.h>

#include "core/TriggerAnimator.h"
#include "engine/Log.h"

namespace {

TEST(TriggerAnimator, EntersTheStateOfEachTrigger) {
    TriggerAnimator anim("Test");
    // The callbacks write into this list in call order, so it shows which state ran, how often and
    // in what sequence.
    std::vector<std::string> entered;
    anim.AddState("Play", [&] { entered.push_back("Play"); });
    anim.AddState("Stop", [&] { entered.push_back("Stop"); });
    // Adding states enters none of them: the name stays empty until a trigger is accepted.
    EXPECT_EQ(anim.state(), "");
    EXPECT_TRUE(anim.SetTrigger("Play"));
    EXPECT_TRUE(anim.SetTrigger("Play"));  // a repeated trigger restarts its state
    EXPECT_TRUE(anim.SetTrigger("Stop"));
    EXPECT_EQ(entered, (std::vector<std::string>{"Play", "Play", "Stop"}));
    EXPECT_EQ(anim.state(), "Stop");
    EXPECT_EQ(anim.triggerCount(), 3);
}

TEST(TriggerAnimator, AnUnknownTriggerIsLoggedAndChangesNothing) {
    TriggerAnimator anim("Test");
    int entered = 0;
    anim.AddState("Play", [&] { ++entered; });
    anim.SetTrigger("Play");
    // Capturing starts after the valid "Play", so the log holds only what the two refused triggers
    // write.
    engine::log::Capture log;
    EXPECT_FALSE(anim.SetTrigger("play"));  // triggers match exactly
    EXPECT_FALSE(anim.SetTrigger(""));
    EXPECT_EQ(anim.state(), "Play");
    EXPECT_EQ(entered, 1);
    // Only accepted triggers are counted: one "Play" went through and two were refused, which
    // leaves 1.
    EXPECT_EQ(anim.triggerCount(), 1);
    EXPECT_TRUE(log.Contains("Test: no animation state for the trigger \"play\""));
}

TEST(TriggerAnimator, ALaterStateReplacesAnEarlierOne) {
    TriggerAnimator anim("Test");
    int first = 0, second = 0;
    anim.AddState("Play", [&] { ++first; });
    // A second state under a name already in use takes over its trigger. The first callback is
    // dropped rather than run alongside it.
    anim.AddState("Play", [&] { ++second; });
    anim.SetTrigger("Play");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace
