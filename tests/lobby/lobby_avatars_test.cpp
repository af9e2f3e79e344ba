// One avatar per player: the one the header shows is the dashboard's, the
// toss screen's, the score board's and the result's; the robot gets its own,
// never the player's, and keeps it from the toss to the result.

#include "engine/ui/Layout.h"
#include "lifecycle/GameResult.h"
#include "lifecycle/MatchScreens.h"
#include "lobby_fixture.h"
#include "match/Constant.h"
#include "match/HUDLinks.h"
#include "match/MatchHooks.h"
#include "match/ScoreDetail.h"
#include "services/Avatars.h"

namespace {

// Plays an offline match from lobby to result and notes the picture each screen shows for either
// side, then compares the lists. The lobby is destroyed before the match screens are built, so an
// avatar can carry over only through the preferences and the shared state, not through a widget. A
// second test draws robots repeatedly against each built-in avatar of the player.
class Avatars : public lobby_test::LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        gs_->gameMode = GameMode::Offline;
    }
    void TearDown() override {
        // The screens go first, while the links and hooks they use are still in place; then both
        // static tables are emptied, so nothing from this match reaches the next test.
        match_.reset();
        HUDLinks::Clear();
        MatchHooks::Clear();
        LobbyFixture::TearDown();
    }
    // What each screen shows for the player and for the robot, lobby to result.
    struct Seen {
        // In the order visited: header, dashboard, two from the toss, score board, two from the
        // result. A failure reports this index, so 4 means the score board.
        std::vector<std::string> player;
        std::vector<std::string> robot;
    };
    Seen PlayOneMatch() {
        Seen seen;
        MakeLobby();
        clock_.Frame();
        seen.player.push_back(avatars::SpriteFor(header().loader->picture()));
        seen.player.push_back(dash().mainavatar.image->sprite);
        // Calls the handler by its registered name with the button's argument, as the layout
        // would, so the toss starts from the dashboard.
        engine::ui::Handlers::Call("MainDashboard.OnButtonClick", "ONE");
        Seconds(0.6f);  // the toss sets the players face to face
        seen.player.push_back(avatars::SpriteFor(toss().UserIconLoader->picture()));
        seen.player.push_back(toss().tossavatar.image->sprite);
        seen.robot.push_back(avatars::SpriteFor(toss().OppIconLoader->picture()));
        lobby_.reset();
        canvas_.reset();

        match_ = std::make_unique<MatchScreens>(engine::ui::Layout::Load(
            std::string(TT_SOURCE_DIR) + "/assets/layouts/TableTennis.json"));
        match_->Start();
        ScoreDetail::Inst->UpdatePlayerProfileImage();
        ScoreDetail::Inst->UpdateOppProfileImage();
        seen.player.push_back(avatars::SpriteFor(ScoreDetail::Inst->UserProfileImage->picture()));
        seen.robot.push_back(avatars::SpriteFor(ScoreDetail::Inst->OppProfileImage->picture()));
        // With a win the result's WinImg belongs to the player, so it is collected on the player's
        // side below.
        Constant::win_loss = true;
        GameResult::Inst->OnCheckFinalStatus();
        seen.player.push_back(GameResult::Inst->WinImg.image->sprite);
        seen.player.push_back(avatars::SpriteFor(GameResult::Inst->UserUI.loader->picture()));
        seen.robot.push_back(avatars::SpriteFor(GameResult::Inst->OPPUI.loader->picture()));
        match_.reset();
        return seen;
    }
    std::unique_ptr<MatchScreens> match_;
};

TEST_F(Avatars, EachPlayerShowsOneAvatarOnEveryScreen) {
    struct Case {
        const char* what;
        const char* isselect;
        const char* imgPath;
        const char* expected;  // empty: the player's built-in avatar of this run
    } cases[] = {
        {"nothing chosen", "", "", ""},
        {"a stock avatar chosen", "select", "Useravtar/6", "Useravtar/6"},
        {"an address naming a stock avatar", "select", "images/user_avatar/9.png", "Useravtar/9"},
    };
    for (const Case& c : cases) {
        // Stored before PlayOneMatch builds the lobby, so that its screens start out with this
        // choice.
        prefs::SetString(prefs::isselect, c.isselect);
        prefs::SetString(prefs::ImgPath, c.imgPath);
        const std::string expected =
            *c.expected ? std::string(c.expected) : avatars::Sprite(avatars::PlayerNumber());
        Seen seen = PlayOneMatch();
        for (size_t i = 0; i < seen.player.size(); ++i)
            EXPECT_EQ(seen.player[i], expected) << c.what << ", screen " << i;
        // One each from the toss, the score board and the result.
        ASSERT_EQ(seen.robot.size(), 3u);
        EXPECT_NE(seen.robot[0], expected) << c.what;
        EXPECT_TRUE(avatars::IsBuiltIn(seen.robot[0])) << c.what;
        for (const std::string& robot : seen.robot) EXPECT_EQ(robot, seen.robot[0]) << c.what;
    }
}

TEST_F(Avatars, TheRobotNeverLooksLikeThePlayer) {
    prefs::SetString(prefs::isselect, "select");
    for (int mine = 1; mine <= avatars::kBuiltInCount; ++mine) {
        prefs::SetString(prefs::ImgPath, avatars::Sprite(mine));
        // The robot is drawn at random, so one draw proves little; forty are made for each avatar.
        for (int draw = 0; draw < 40; ++draw) {
            const std::string robot = avatars::DrawRobot().key;
            ASSERT_TRUE(avatars::IsBuiltIn(robot));
            const int theirs = std::stoi(robot.substr(avatars::kPrefix.size()));
            // Portraits repeat their colours every kPortraitColours numbers, so a different number
            // isn't enough: the remainders have to differ too. Numbering starts at 1, hence the
            // minus one.
            ASSERT_NE((theirs - 1) % avatars::kPortraitColours,
                      (mine - 1) % avatars::kPortraitColours)
                << robot << " looks like " << avatars::Sprite(mine);
        }
    }
}

}  // namespace
