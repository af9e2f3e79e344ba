// The offline toss: the robot opponent, the local call flipped with the
// game's generator, the coin's face, serve or pass, and the hand-over to the
// match scene; each call and choice is taken once.

#include "services/Avatars.h"
#include "toss_fixture.h"

namespace {

using toss_test::TextOf;

// Plays the offline toss on the fixture's clock: a test opens the screen, lets the delays run out,
// clicks by name and then reads the texts, the stage, the coin and the shared game state. The
// outcome hangs on the generator, so tests pick a seed by its draw and seed again just before
// opening. The order open, wait, click matters, because a click before the prompt is ignored.
// Starting the match shows as a change of NextScene about a second after the serve is settled.
class TossOffline : public toss_test::TossFixture {
  protected:
    void SetUp() override {
        TossFixture::SetUp();
        gs_->gameMode = GameMode::Offline;
    }
    // What the generator gives for the call when the toss opens after Seed(seed):
    // the robot's name and picture are drawn first.
    static int DrawForTheCall(std::uint64_t seed) {
        // Repeats the draws of a real opening in their order: six digits for the name, a picture
        // from 1 to 19, then 0 or 1 for the call. A draw added to or removed from the screen
        // before the call must be mirrored here, or the predicted outcome no longer matches.
        engine::Random::Seed(seed);
        engine::Random::Range(100000, 1000000);
        engine::Random::Range(1, 20);
        return engine::Random::Range(0, 2);
    }
    // Seeds again because DrawForTheCall has already used up the sequence. The 1.1 s carries the
    // screen past its one-second wait for the prompt, after which the click counts.
    void CallAfterSeed(std::uint64_t seed, const char* call) {
        engine::Random::Seed(seed);
        OpenAndInit();
        Seconds(1.1f);
        toss_->OnButtonClick(call);
    }
};

TEST_F(TossOffline, FaceToFaceWithANewRobotThenTheCall) {
    OpenAndInit();
    EXPECT_TRUE(Shown(toss_->screen));
    const std::string& name = gs_->OppInfo.Name;
    // Three characters of "Te-" and six digits make nine, which is why the number must lie from
    // 100000 up to but not including 1000000.
    ASSERT_EQ(name.size(), 9u);
    EXPECT_EQ(name.substr(0, 3), "Te-");
    int number = std::stoi(name.substr(3));
    EXPECT_GE(number, 100000);
    EXPECT_LT(number, 1000000);
    EXPECT_EQ(TextOf(toss_->OppNameTxt), name);
    EXPECT_EQ(gs_->OppInfo.ID, "");
    EXPECT_NE(gs_->OppInfo.PicUrl.find("images/user_avatar/"), std::string::npos);
    ASSERT_TRUE(avatars::IsBuiltIn(Constant::DefaultImage.key));
    // The prefix "Useravtar/" is ten characters long, so "Useravtar/4" leaves "4".
    int avatar = std::stoi(Constant::DefaultImage.key.substr(10));
    EXPECT_GE(avatar, 1);
    EXPECT_LE(avatar, 19);
    EXPECT_EQ(toss_->OppIconLoader->picture(), Constant::DefaultImage);
    EXPECT_EQ(TextOf(toss_->UserNameTxt), "Player");
    EXPECT_EQ(toss_->stage(), TossSelectionPool::Stage::Idle);
    Seconds(1.1f);
    EXPECT_EQ(TextOf(toss_->MsgTxt), "Hey! it's your choice! Please select head or tails.");
    // The prompt text comes first; the buttons and both players need this further time before they
    // count as shown.
    Seconds(0.6f);
    EXPECT_TRUE(Shown(toss_->Heads));
    EXPECT_TRUE(Shown(toss_->Tails));
    EXPECT_TRUE(Shown(toss_->User));
    EXPECT_TRUE(Shown(toss_->Opponent));
    EXPECT_TRUE(Shown(toss_->VSLbl));
    EXPECT_TRUE(toss_->HomeBtn.active);  // nothing is at stake offline
}

// With isReplay set, opening must draw no new robot: name, address and DefaultImage stay as the
// last match left them.
TEST_F(TossOffline, AReplayKeepsTheRobot) {
    gs_->isReplay = true;
    gs_->OppInfo.Name = "Te-123456";
    gs_->OppInfo.PicUrl = "images/user_avatar/4.png";
    Constant::DefaultImage = Picture{"Useravtar/4"};
    OpenAndInit();
    EXPECT_EQ(gs_->OppInfo.Name, "Te-123456");
    EXPECT_EQ(gs_->OppInfo.PicUrl, "images/user_avatar/4.png");
    EXPECT_EQ(Constant::DefaultImage.key, "Useravtar/4");
    EXPECT_FALSE(gs_->isReplay);  // consumed by the picture
}

struct CallCase {
    const char* call;
    int draw;
    bool wins;
};

TEST_F(TossOffline, HeadWinsOnZeroTailOnOneAndTheCoinShowsTheOutcome) {
    const CallCase rule[] = {
        {"head", 0, true}, {"head", 1, false}, {"tail", 1, true}, {"tail", 0, false}};
    int checked = 0;
    // Each seed runs the two rows that have its draw, one won and one lost, so checked rises by
    // two per seed and the loop ends at four.
    for (std::uint64_t seed = 1; seed < 40 && checked < 4; ++seed) {
        int draw = DrawForTheCall(seed);
        for (const CallCase& c : rule) {
            if (c.draw != draw) continue;
            CallAfterSeed(seed, c.call);
            EXPECT_TRUE(toss_->Coin3D.shown()) << seed;
            // The coin tells whether the player won, not which side was called: "tail" with a draw
            // of 1 wins and still shows "Head".
            EXPECT_EQ(toss_->Coin3D.anim.state(), c.wins ? "Head" : "Tails") << seed << c.call;
            Seconds(4.1f);
            EXPECT_FALSE(toss_->Coin3D.shown());
            // After a loss the end of the text depends on who was drawn to serve, so only its
            // beginning is compared; rfind from position 0 can match nowhere else.
            if (c.wins)
                EXPECT_EQ(TextOf(toss_->MsgTxt),
                          "Congratulations! you won the toss, now please select below option.");
            else
                EXPECT_EQ(TextOf(toss_->MsgTxt).rfind("You lose the toss,You have to ", 0), 0u);
            ++checked;
            // Leaving the screen stops the steps still pending, such as the match start after a
            // loss, so they can't run into the next case.
            TennisEventManager::OpenScreen("DashBoard");
            Seconds(2);
        }
    }
    EXPECT_GE(checked, 4);
}

TEST_F(TossOffline, AWonTossOffersServeOrPassAndTheChoiceStartsTheMatch) {
    for (const char* choice : {"service", "pass"}) {
        // Finds the first seed whose call draw is 0, which makes "head" win.
        std::uint64_t seed = 1;
        while (DrawForTheCall(seed) != 0) ++seed;
        CallAfterSeed(seed, "head");
        Seconds(4.1f);
        EXPECT_FALSE(Shown(toss_->Service));
        // The buttons follow the winning text with a delay, so they are absent at 4.1 s after the
        // call and present at 5.7 s.
        Seconds(1.6f);
        EXPECT_TRUE(Shown(toss_->Service));
        EXPECT_TRUE(Shown(toss_->Pass));
        EXPECT_EQ(toss_->stage(), TossSelectionPool::Stage::Choosing);
        toss_->OnButtonClick(choice);
        bool serving = std::string(choice) == "service";
        EXPECT_EQ(TextOf(toss_->MsgTxt),
                  std::string("You choose to ") + (serving ? "serve" : "pass") + " first");
        EXPECT_EQ(gs_->curInningInfo.isMyService, serving);
        EXPECT_FALSE(Constant::_isLive);
        EXPECT_FALSE(Constant::is_Robot);
        EXPECT_TRUE(sent().empty());
        // A known value makes the change visible: still "Menu" after 0.9 s, "TableTennis" after
        // 1.1 s, so the load waits one second.
        gs_->NextScene = "Menu";
        Seconds(0.9f);
        EXPECT_EQ(gs_->NextScene, "Menu");
        Seconds(0.2f);
        EXPECT_EQ(gs_->NextScene, "TableTennis");
        EXPECT_TRUE(Constant::isMoreGameShow);
        clock_.Frame();  // the waiting scene loads
        // Returns to the lobby scene so that the second choice begins from the same place as the
        // first.
        engine::SceneManager::Inst->LoadScene("Menu");
        clock_.Frame();
        TennisEventManager::OpenScreen("DashBoard");
    }
}

TEST_F(TossOffline, ALostTossDrawsTheServerAndStartsTheMatch) {
    std::uint64_t seed = 1;
    while (DrawForTheCall(seed) != 1) ++seed;
    CallAfterSeed(seed, "head");
    Seconds(4.1f);
    // The server is drawn at random after a loss, so the flag is read first and the text has to
    // agree with it: true gives "service", false gives "pass".
    bool serving = gs_->curInningInfo.isMyService;
    EXPECT_EQ(TextOf(toss_->MsgTxt), std::string("You lose the toss,You have to ") +
                                         (serving ? "service" : "pass") + " first");
    EXPECT_FALSE(Shown(toss_->Service));
    Seconds(1.1f);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
    EXPECT_TRUE(sent().empty());
}

TEST_F(TossOffline, EachCallAndChoiceIsTakenOnce) {
    std::uint64_t seed = 1;
    while (DrawForTheCall(seed) != 0) ++seed;
    // A tap before the call is asked for does nothing.
    engine::Random::Seed(seed);
    OpenAndInit();
    toss_->OnButtonClick("head");
    EXPECT_FALSE(toss_->Coin3D.shown());
    Seconds(1.1f);
    toss_->OnButtonClick("head");
    toss_->OnButtonClick("tail");  // while the coin flies
    EXPECT_EQ(toss_->MySelection, "head");
    // Covers the flight and the delay before the choice, 4.1 s and 1.6 s in the tests above, so
    // the next click finds the stage Choosing.
    Seconds(5.7f);
    toss_->OnButtonClick("pass");
    toss_->OnButtonClick("service");
    // "pass" came first and set this to false; had the later "service" been taken, it would be
    // true.
    EXPECT_FALSE(gs_->curInningInfo.isMyService);
    EXPECT_EQ(toss_->stage(), TossSelectionPool::Stage::Starting);
}

TEST_F(TossOffline, LeavingTheScreenStopsTheTimedSteps) {
    OpenAndInit();
    TennisEventManager::OpenScreen("DashBoard");
    Seconds(2);
    EXPECT_TRUE(Hidden(toss_->screen));
    EXPECT_TRUE(Hidden(toss_->Heads));
    EXPECT_EQ(TextOf(toss_->MsgTxt), "");
    EXPECT_EQ(toss_->stage(), TossSelectionPool::Stage::Idle);
    toss_->OnButtonClick("head");
    EXPECT_FALSE(toss_->Coin3D.shown());
}

// Works the coin directly, without the toss around it, to tie the trigger's name to the face that
// ends up towards the camera.
TEST_F(TossOffline, TheCoinLandsOnTheFaceOfItsTrigger) {
    TossCoin& coin = toss_->Coin3D;
    coin.Show();
    coin.anim.SetTrigger("Tails");
    EXPECT_TRUE(coin.flipping());
    Seconds(TossCoin::kFlipSeconds + 0.1f);
    EXPECT_FALSE(coin.flipping());
    EXPECT_EQ(coin.face(), "Tails");
    // The tail face (its normal down the coin's -y) looks at the camera (-z).
    engine::Vec3 normal = coin.node.rotation() * engine::Vec3{0, -1, 0};
    // Both directions have length one, so a z below -0.99 means the face is within about eight
    // degrees of pointing straight at the camera.
    EXPECT_LT(normal.z, -0.99f);
    coin.anim.SetTrigger("Head");
    // This flip begins from the tail pose, so the landing must not depend on how the coin lay
    // before.
    Seconds(TossCoin::kFlipSeconds + 0.1f);
    normal = coin.node.rotation() * engine::Vec3{0, 1, 0};
    EXPECT_LT(normal.z, -0.99f);
    coin.ScaleOut();
    Seconds(0.6f);
    EXPECT_FALSE(coin.shown());
}

}  // namespace
