// The loading display: slogans, the endless bar and the hand-over to "Wait".
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/AssetLoader.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "sceneflow_fixture.h"

namespace {

const std::vector<std::string> kSlogans = {
    "Preparing & cleaning table-tennis court surface",
    "Pressure washing a table-tennis court",
    "Table-Tennis court repair & resurfacing",
    "Preparing your dashboard",
    "Loading your profile",
};

class LoadingDisplay : public SceneFlow {
  protected:
    void SetUp() override {
        SceneFlow::SetUp();
        layout_ = GameLayout("Loading");
        // The loader works on the nodes of layout_, so the layout has to be in place first and
        // must outlive it. The member order below gives the same guarantee on destruction.
        loader_ = std::make_unique<AssetLoader>(layout_.root());
    }
    void TearDown() override {
        // The loader goes before the base class shuts the clock down, so that it is destroyed
        // while the runtime it scheduled its work on still exists.
        loader_.reset();
        SceneFlow::TearDown();
    }
    const std::string& slogan() const { return loader_->sloganTxt.text->value; }
    float fill() const { return loader_->loading.image->fillAmount; }

    engine::ui::Layout layout_;
    std::unique_ptr<AssetLoader> loader_;
};

TEST_F(LoadingDisplay, HasTheFiveSlogansInTheirOrder) {
    EXPECT_EQ(AssetLoader::AllSlogans(), kSlogans);
    EXPECT_EQ(AssetLoader::Inst, loader_.get());
}

TEST_F(LoadingDisplay, ShowsEverySloganOnceTwoSecondsApartThenStays) {
    loader_->Start();
    std::vector<std::string> shown = {slogan()};
    std::vector<double> changedAt;
    // Start shows a slogan at once and takes it out of the list, which leaves four of the five.
    EXPECT_EQ(loader_->slogans.size(), 4u);
    // 840 frames are 14 s. The last new slogan comes at 8 s and the call that finds the list empty
    // at 10 s, so the remaining seconds prove that nothing changes afterwards.
    for (int frame = 1; frame <= 60 * 14; ++frame) {
        Frames(1);
        if (slogan() != shown.back()) {
            shown.push_back(slogan());
            changedAt.push_back(frame / 60.0);
        }
    }
    ASSERT_EQ(changedAt.size(), 4u);  // five slogans, four changes
    // Change 1 is due at 2 s and change 4 at 8 s. The tolerance of 0.1 s is six frames.
    for (std::size_t i = 0; i < changedAt.size(); ++i)
        EXPECT_NEAR(changedAt[i], 2.0 * static_cast<double>(i + 1), 0.1) << "change " << i + 1;

    // The order is random, so both lists are sorted before they are compared. A slogan shown twice
    // or left out would still make them differ.
    std::vector<std::string> sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = kSlogans;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);  // each one exactly once

    // The fifth call found the list empty: it refilled it and the rotation ended.
    EXPECT_EQ(loader_->slogans.size(), 5u);
    EXPECT_FALSE(loader_->isSloganScheduled());
}

TEST_F(LoadingDisplay, TheFirstSloganIsAnyOfTheFive) {
    std::set<std::string> firsts;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        engine::Random::Seed(seed);
        // Each call removes the slogan it shows, so the list is refilled for every seed. Otherwise
        // later draws would choose from fewer than five.
        loader_->slogans = kSlogans;
        loader_->DisplaySlogan();
        firsts.insert(slogan());
    }
    EXPECT_EQ(firsts.size(), 5u);
}

TEST_F(LoadingDisplay, TheSameSeedShowsTheSameOrder) {
    // Both the seed and the list are reset, because the order depends on the two together. The
    // loop stops as soon as the list is empty, before a further call could refill it, so a run
    // yields five slogans.
    auto order = [this](std::uint64_t seed) {
        engine::Random::Seed(seed);
        std::vector<std::string> seen;
        loader_->slogans = kSlogans;
        while (!loader_->slogans.empty()) {
            loader_->DisplaySlogan();
            seen.push_back(slogan());
        }
        return seen;
    };
    EXPECT_EQ(order(42), order(42));
}

TEST_F(LoadingDisplay, TheBarFillsAndEmptiesEndlessly) {
    EXPECT_FALSE(loader_->isLoadingBarShown());  // hidden until the display starts
    loader_->Start();
    EXPECT_TRUE(loader_->isLoadingBarShown());
    EXPECT_FLOAT_EQ(fill(), 0);
    EXPECT_EQ(loader_->loading.image->fillOrigin, 0);

    // Four passes: fill from the left, empty towards the right, and again.
    for (int pass = 0; pass < 4; ++pass) {
        // Even passes fill from 0 to 1 with origin 0, odd passes empty from 1 to 0 with origin 1.
        // Changing the origin along with the direction makes the bar leave on the side opposite to
        // where it came in.
        bool filling = pass % 2 == 0;
        float start = fill();
        EXPECT_NEAR(start, filling ? 0.f : 1.f, 0.02f) << "pass " << pass;
        EXPECT_EQ(loader_->loading.image->fillOrigin, filling ? 0 : 1) << "pass " << pass;
        float previous = start;
        for (int quarter = 1; quarter <= 4; ++quarter) {
            // A pass takes 5 s, so a quarter is 1.25 s or 75 frames. In pass 1, for example, the
            // bar stands at 1 - 0.75 = 0.25 after the third quarter.
            Seconds(1.25f);
            // The fourth quarter ends right where the pass turns round, so its exact value is not
            // compared here. The start of the next pass checks it, within the same 0.02, which is
            // about six frames of movement.
            if (quarter < 4) {
                float expected = filling ? 0.25f * quarter : 1 - 0.25f * quarter;
                EXPECT_NEAR(fill(), expected, 0.02f) << "pass " << pass << " quarter " << quarter;
            }
            if (filling)
                EXPECT_GE(fill(), previous);
            else
                EXPECT_LE(fill(), previous);
            previous = fill();
        }
        Frames(1);  // the pass ends and the next one starts from the other side
    }
    EXPECT_TRUE(loader_->isLoadingBarShown());
}

TEST_F(LoadingDisplay, OpensWaitFiveSecondsAfterItStarted) {
    OpenScene("Loading");
    loader_->Start();
    // 4.9 s are 294 frames and 0.15 s are 9 more, so the two checks stand at 4.9 s and 5.05 s, on
    // either side of the deadline.
    Seconds(4.9f);
    EXPECT_EQ(scene(), "Loading");
    Seconds(0.15f);
    EXPECT_EQ(scene(), "Wait");
    // The fixture records each scene that opens, so the count also catches a second load of "Wait"
    // that the scene name alone would not show.
    EXPECT_EQ(std::count(opened().begin(), opened().end(), "Wait"), 1);
}

TEST_F(LoadingDisplay, TheFiveSecondsAreGameTime) {
    OpenScene("Loading");
    engine::Time::setTimeScale(0.5f);
    loader_->Start();
    // At half speed 9.8 s of real time are 4.9 s of game time. The 0.3 s below bring it to 5.05 s.
    Seconds(9.8f);
    EXPECT_EQ(scene(), "Loading");
    Seconds(0.3f);
    EXPECT_EQ(scene(), "Wait");
}

// What the rest of the game may do meanwhile; none of it changes the deadline.
struct Meanwhile {
    // Used as the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    float at;  // seconds after the start
    // A plain function pointer: the lambdas in the table cannot capture anything, so they get the
    // loader and the game state as arguments.
    void (*act)(AssetLoader&, GS&);
};

class LoadingWhatever : public LoadingDisplay, public ::testing::WithParamInterface<Meanwhile> {};

TEST_P(LoadingWhatever, ReachesWaitAfterFiveSeconds) {
    OpenScene("Loading");
    loader_->Start();
    Seconds(GetParam().at);
    GetParam().act(*loader_, gs());
    // Waits for what is left up to 4.9 s after the first start. An action at 3 s leaves 1.9 s, so
    // the deadline is measured from the first Start and not from the retry.
    Seconds(4.9f - GetParam().at);
    EXPECT_EQ(scene(), "Loading");
    Seconds(0.15f);
    EXPECT_EQ(scene(), "Wait");
    // If a retry had scheduled a load of its own, it would come 5 s later, at 8 s or 9 s. These
    // six seconds reach 11 s and would show it as a second "Wait".
    Seconds(6);
    EXPECT_EQ(std::count(opened().begin(), opened().end(), "Wait"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingWhatever,
    ::testing::Values(
        Meanwhile{"Nothing", 1, [](AssetLoader&, GS&) {}},
        // The configuration has not answered, or chose a server and went online.
        Meanwhile{"GoesOnline", 1, [](AssetLoader&, GS& gs) { gs.gameMode = GameMode::Online; }},
        Meanwhile{"StaysOffline", 3, [](AssetLoader&, GS& gs) { gs.gameMode = GameMode::Offline; }},
        // The connection overlay's retry runs the start sequence again.
        Meanwhile{"RetryAtThreeSeconds", 3, [](AssetLoader& loader, GS&) { loader.Start(); }},
        Meanwhile{"RetryTwice", 4,
                  [](AssetLoader& loader, GS&) {
                      // Two calls within one frame, with no time between them in which the first
                      // could settle.
                      loader.Start();
                      loader.Start();
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingDisplay, ARetryRestartsTheSlogansAndTheBarWithoutDoublingThem) {
    loader_->Start();
    Seconds(3);
    loader_->Start();
    // Three seconds in, two slogans had been shown and three were left. Four can only mean that
    // the retry refilled the list and took one out.
    EXPECT_EQ(loader_->slogans.size(), 4u);  // a fresh round of five, one shown
    std::string first = slogan();
    // One rotation: the next change comes 2 s after the retry, not 1 s (the
    // old schedule) and not twice.
    Seconds(1.5f);
    // This is 4.5 s after the first start, so the change the old schedule had planned for 4 s
    // would already be visible.
    EXPECT_EQ(slogan(), first);
    Seconds(0.6f);
    EXPECT_NE(slogan(), first);
    // One change takes one slogan, from four to three. Two rotations running side by side would
    // have taken more.
    EXPECT_EQ(loader_->slogans.size(), 3u);

    // One bar: it keeps a steady pace from where the retry found it.
    float at = fill();
    Seconds(1);
    // One second of a five-second pass is 0.2 of the bar.
    EXPECT_NEAR(fill() - at, 0.2f, 0.02f);
}

TEST_F(LoadingDisplay, DestroyedWithItsSceneItSchedulesNothing) {
    OpenScene("Loading");
    loader_->Start();
    Seconds(1);
    // Destroyed one second in, with the change to "Wait" still pending. The six seconds that
    // follow run well past the deadline, so a callback that outlived the loader would change the
    // scene.
    loader_.reset();
    EXPECT_EQ(AssetLoader::Inst, nullptr);
    Seconds(6);
    EXPECT_EQ(scene(), "Loading");
}

class LoadingLayout : public SceneFlow, public ::testing::WithParamInterface<const char*> {};

TEST_P(LoadingLayout, AMissingNodeFailsLoudly) {
    engine::ui::Layout layout = GameLayout("Loading");
    engine::ui::Node* node = layout.Find(GetParam());
    ASSERT_NE(node, nullptr);
    // Nodes are found by name, so renaming one makes just that one missing while the rest of the
    // layout stays valid. The layout is loaded afresh for each case, so the change does not reach
    // other tests.
    node->name = "Renamed";
    EXPECT_THROW(AssetLoader loader(layout.root()), engine::ui::LayoutError);
}

INSTANTIATE_TEST_SUITE_P(EveryNode, LoadingLayout,
                         ::testing::Values("loading", "sloganTxt", "LoadingObj"));

TEST_F(SceneFlow, ABarWithoutImageOrTextStillWorks) {
    auto layout = engine::ui::Layout::Parse(
        R"({"root": {"name": "Canvas", "children": [
              {"name": "loading"}, {"name": "sloganTxt"}, {"name": "LoadingObj"}]}})",
        "Bare.json");
    // The capture has to exist before the loader, because the warnings are written while it is
    // being built.
    engine::log::Capture log;
    AssetLoader loader(layout.root());
    EXPECT_TRUE(log.Contains("\"loading\" has no image"));
    EXPECT_TRUE(log.Contains("\"sloganTxt\" has no text"));
    loader.Start();
    Seconds(2.5f);
    // The layout gave the node no image, so the loader must have supplied one itself. Half of the
    // five-second pass has gone by, hence 0.5.
    EXPECT_NEAR(loader.loading.image->fillAmount, 0.5f, 0.02f);
    EXPECT_FALSE(loader.sloganTxt.text->value.empty());
}

}  // namespace
