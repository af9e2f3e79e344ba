// The incoming-challenge banner: what "FPRR" fills in, one answer per
// showing, "Accept" setting up the live match and opening the toss screen,
// any other answer declining, and a broken message stopping at its field.

#include "UiFixture.h"
#include "core/ScreenNames.h"
#include "engine/Log.h"
#include "ui/FrndReqAlertBox.h"

namespace {

using engine::Json;

// The name carries mark-up so that the display can be checked for stripping it. Set count and
// stake are strings here and become numbers when the match is set up.
const char* kChallenge =
    R"({"comp":{"_id":"c-42","pp":"https://p.example/c.png","un":"Sam <b>Bold</b>"},
        "type":"3","coins":"250"})";

class FrndReqAlertTest : public UiFixture {
  protected:
    void SetUp() override {
        // The base comes first because the banner is built on its node tree and works with the
        // game state made there.
        UiFixture::SetUp();
        engine::ui::Node& banner =
            Panel("FrndReqAlert", {"Picture", "Name", "Message", "CoinValue"});
        banner_ = std::make_unique<FrndReqAlertBox>(banner);
        // These hooks are static and hold a pointer to this fixture, so they must not outlive it;
        // TearDown empties them first of all.
        FrndReqAlertBox::hooks.setMatchTitle = [this](const std::string& t) { title_ = t; };
        FrndReqAlertBox::hooks.hideTossWaiting = [this] { ++waitingHidden_; };
        TennisEventManager::OnOpenUIScreen.Subscribe(
            owner_, [this](const std::string& name) { opened_.push_back(name); });
    }
    void TearDown() override {
        FrndReqAlertBox::hooks = {};
        // The banner refers to nodes of the tree, so it goes before the base class destroys them.
        banner_.reset();
        UiFixture::TearDown();
    }
    // The vertical position tells the banner's state: 150 is out of view, -100 is in.
    float BannerY() const { return banner_->_trans.anchoredPosition.y; }
    std::string Text(engine::ui::Node& n) const { return n.text->value; }

    engine::testing::Owner owner_;
    std::unique_ptr<FrndReqAlertBox> banner_;
    std::string title_;
    int waitingHidden_ = 0;
    std::vector<std::string> opened_;
};

TEST_F(FrndReqAlertTest, ShowsTheChallengerAndSlidesIn) {
    EXPECT_FLOAT_EQ(BannerY(), 150);
    banner_->ShowAlert(Json::parse(kChallenge));
    EXPECT_EQ(gs_->HthChallange.ID, "c-42");
    EXPECT_EQ(gs_->HthChallange.Set, "3");
    EXPECT_EQ(gs_->HthChallange.bet_coin, "250");
    EXPECT_EQ(Text(banner_->Message), "3 Set.");
    EXPECT_EQ(Text(banner_->CoinValue), "250");
    EXPECT_EQ(Text(banner_->Name).find("<b>"), std::string::npos);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(BannerY(), -100);
    EXPECT_TRUE(banner_->isIn());
}

TEST_F(FrndReqAlertTest, AcceptSetsUpTheLiveMatchAndOpensTheToss) {
    // Starts as true so that the false after accepting proves the live match ended tournament
    // mode.
    gs_->isTournament = true;
    banner_->ShowAlert(Json::parse(kChallenge));
    Seconds(0.4f);
    banner_->OnButtonCLicke("Accept");
    EXPECT_FALSE(gs_->isTournament);
    // The speed is 1 because the fixture sets no speed hook and the fallback applies.
    EXPECT_EQ(lastSent(),
              Json::parse(
                  R"({"en":"AFPR","data":{"rUserId":"c-42","speed":1,"type":"3","coins":"250"}})"));
    EXPECT_EQ(gs_->gameMode, GameMode::Online);
    // The texts of the challenge have become numbers by now: "3" gives three target sets and "250"
    // a stake of 250.
    EXPECT_EQ(gs_->curInningInfo.targetSets, 3);
    EXPECT_FLOAT_EQ(gs_->curInningInfo.bet_coin, 250);
    EXPECT_EQ(title_, "Play Live Match THREE SET");
    EXPECT_EQ(opened_, std::vector<std::string>{"TossSelection"});
    EXPECT_EQ(waitingHidden_, 1);
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(BannerY(), 150);
}

TEST_F(FrndReqAlertTest, OneAnswerPerShowing) {
    banner_->ShowAlert(Json::parse(kChallenge));
    banner_->OnButtonCLicke("Reject");
    // Ignored, because this showing already has its answer: one request in total, and the toss
    // screen stays closed.
    banner_->OnButtonCLicke("Accept");
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(lastSent(), Json::parse(R"({"en":"CFPR","data":{"rUserId":"c-42","type":"3"}})"));
    EXPECT_TRUE(opened_.empty());
    // Declining leaves the banner in until something hides it.
    Seconds(0.4f);
    EXPECT_TRUE(banner_->isIn());
    banner_->HideAlert();
    Seconds(0.4f);
    EXPECT_FALSE(banner_->isIn());
    // Hiding also clears the name, so the old challenger does not linger in the banner.
    EXPECT_EQ(Text(banner_->Name), "");
    // A new challenge takes a new answer.
    banner_->ShowAlert(Json::parse(kChallenge));
    banner_->OnButtonCLicke("Accept");
    // The count includes the earlier refusal: one request from each showing, since a new showing
    // allows one more answer.
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(FrndReqAlertTest, TitlesForEachSetCount) {
    // One and three sets have titles of their own, and the "7" row shows that a count outside the
    // usual ones gets the title for five.
    for (auto [sets, title] : {std::pair{"1", "Play Live Match ONE SET"},
                               {"3", "Play Live Match THREE SET"},
                               {"5", "Play Live Match FIVE SET"},
                               {"7", "Play Live Match FIVE SET"}}) {
        Json msg = Json::parse(kChallenge);
        msg["type"] = sets;
        // No frame runs between the rounds, so each challenge arrives while the banner is still
        // leaving from the last one and must be answerable all the same.
        banner_->ShowAlert(msg);
        banner_->OnButtonCLicke("Accept");
        EXPECT_EQ(title_, title);
    }
}

TEST_F(FrndReqAlertTest, HideWhenAlreadyOutDoesNothing) {
    // A marker: a real hide would clear the name, so finding it unchanged shows that the call
    // returned early.
    banner_->Name.text->value = "kept";
    banner_->HideAlert();
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(BannerY(), 150);
    EXPECT_EQ(Text(banner_->Name), "kept");
}

TEST_F(FrndReqAlertTest, AMissingFieldStopsThereAndLeavesTheBannerOut) {
    // Has to exist before the broken message arrives in order to catch what is logged about it.
    engine::log::Capture log;
    // The id is present and gets stored, but "type" is missing and reading stops there. That is
    // why the stake stays empty although the message contains "coins", and why the banner never
    // slides in.
    banner_->ShowAlert(Json::parse(R"({"comp":{"_id":"c-7"},"coins":"250"})"));
    EXPECT_EQ(gs_->HthChallange.ID, "c-7");
    EXPECT_EQ(gs_->HthChallange.bet_coin, "");
    EXPECT_TRUE(log.Contains("type"));
    Seconds(0.4f);
    EXPECT_FALSE(banner_->isIn());
    // The banner still works afterwards.
    banner_->ShowAlert(Json::parse(kChallenge));
    Seconds(0.4f);
    EXPECT_TRUE(banner_->isIn());
}

}  // namespace
