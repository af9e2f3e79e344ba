// The head-to-head overview that opens an online match.
#include "match/OverView.h"

#include <gtest/gtest.h>

#include "engine/ui/Layout.h"
#include "match/HUDLinks.h"
#include "match_rig.h"

namespace {

using match_test::MatchRig;
using match_test::RigOptions;

// A node without a text part reads as empty, so a wrong node fails the comparison instead of
// dereferencing null.
std::string TextOf(const engine::ui::Node& node) {
    return node.text ? node.text->value : std::string();
}

// The rig is a member, so the online scene is already built when SetUp fills in the two players;
// the overview reads them later, at Start.
class Overview : public ::testing::Test {
  protected:
    void SetUp() override {
        layout = engine::ui::Layout::Load(std::string(TT_SOURCE_DIR) +
                                          "/assets/layouts/TableTennis.json");
        ASSERT_TRUE(layout.ok());
        HUDLinks::IsInternetConnection = [] { return true; };
        // Keeps the requested addresses in order instead of loading anything. The lambda holds the
        // fixture's address, which is why TearDown clears the links before the fixture goes.
        HUDLinks::LoadPicture = [this](engine::ui::Node&, const std::string& url, bool) {
            pictures.push_back(url);
        };
        GS& gs = rig.gs();
        gs.userInfo = {};
        gs.userInfo.Name = "Me";
        gs.userInfo.PicUrl = "images/user_avatar/3.png";
        // Win percentage, matches played and matches won, as the checks on the player's labels
        // show; the percent sign is added on display.
        gs.userInfo.overView = {"60", "20", "12"};
        gs.OppInfo.Name = "Sam";
        gs.OppInfo.PicUrl = "https://pictures.example/sam.png";
        gs.OppInfo.overView = {"40", "12", "5"};
    }
    void TearDown() override { HUDLinks::Clear(); }

    MatchRig rig{RigOptions{.mode = GameMode::Online}};
    engine::ui::Layout layout;
    std::vector<std::string> pictures;
};

// Start fills the labels and pictures at once, while the first rally waits for the overview to
// close. The two runs bracket the three seconds: still shown after about 2.9, gone after about
// 3.1.
TEST_F(Overview, BothPlayersAreShownForThreeSecondsThenPlayStarts) {
    OverView overview(layout.root());
    overview.Start();
    EXPECT_TRUE(overview.shown());
    EXPECT_EQ(TextOf(overview.PlayerInfo.Name), "Me");
    EXPECT_EQ(TextOf(overview.PlayerInfo.WinProbTxt), "60%");
    EXPECT_EQ(TextOf(overview.PlayerInfo.TotalmatchTxt), "20");
    EXPECT_EQ(TextOf(overview.PlayerInfo.TotalwinTxt), "12");
    EXPECT_EQ(TextOf(overview.OppInfo.Name), "Sam");
    EXPECT_EQ(TextOf(overview.OppInfo.WinProbTxt), "40%");
    // The local player's picture is asked for first, then the opponent's, with nothing requested
    // twice.
    EXPECT_EQ(pictures, (std::vector<std::string>{"images/user_avatar/3.png",
                                                  "https://pictures.example/sam.png"}));
    rig.Run(2.9f);
    EXPECT_TRUE(overview.shown());
    EXPECT_EQ(rig.controller().ralliesStarted(), 0);
    rig.Run(0.2f);
    EXPECT_FALSE(overview.shown());
    EXPECT_EQ(rig.controller().ralliesStarted(), 1);
}

TEST_F(Overview, MatchesThatStartOtherwiseAreLeftAlone) {
    // Each case changes one condition on an otherwise ordinary online match, so a failure points
    // at that condition alone.
    struct Case {
        const char* what;
        std::function<void(GS&)> set;
    };
    const Case cases[] = {
        {"offline", [](GS& gs) { gs.gameMode = GameMode::Offline; }},
        {"tutorial", [](GS& gs) { gs._isHelp = true; }},
        {"rejoined", [](GS& gs) { gs.curInningInfo.isRejoined = true; }},
        {"a kept result", [](GS& gs) { gs.isResultDeclare = true; }},
    };
    for (const Case& c : cases) {
        GS& gs = rig.gs();
        gs.gameMode = GameMode::Online;
        // The rig is shared by the cases, so the flag set by the one before has to be taken back
        // first.
        gs._isHelp = gs.curInningInfo.isRejoined = gs.isResultDeclare = false;
        c.set(gs);
        OverView overview(layout.root());
        overview.Start();
        EXPECT_FALSE(overview.shown()) << c.what;
        // Longer than the three seconds, so a start that was merely delayed would be noticed too.
        rig.Run(3.5f);
        EXPECT_FALSE(overview.running()) << c.what;
    }
    // Checked once after the loop: the count would keep a rally started by any of the cases.
    EXPECT_EQ(rig.controller().ralliesStarted(), 0);
}

}  // namespace
