// The login screen in the real game, headless: the guest confirmation, the
// social form with a provider of the test's, the message box and the outcome
// checks; and the lobby's notice of a sign-in on another device.
#include <gtest/gtest.h>

#include "app/LoginScreen.h"
#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "core/SessionConstants.h"
#include "engine/Log.h"
#include "engine/services/SecretStore.h"
#include "engine/ui/Handlers.h"
#include "net/LoginProcess.h"
#include "net/SocketEventReceiver.h"
#include "services/SocialLogin.h"
#include "startup_game.h"
#include "ui/AnotherFBLoginAlert.h"

namespace {

using startup::StartUp;

// Answers when the test says so, as a real provider answers in a later frame.
class TestProvider : public SocialLogin {
  public:
    bool IsConfigured() const override { return true; }
    void SignIn(std::string name, std::string email, const engine::Object& owner,
                Done done) override {
        asked.push_back(name + " <" + email + ">");
        // The asker's lifetime is kept beside its callback, because the screen may be destroyed
        // between SignIn and Answer.
        owner_ = owner.life();
        done_ = std::move(done);
    }
    // Runs the stored callback if its owner is still alive, then drops it, so a second Answer with
    // no SignIn in between does nothing.
    void Answer(SocialSignInResult result) {
        if (done_ && engine::Alive(owner_)) done_(std::move(result));
        done_ = nullptr;
    }
    // One "name <email>" entry for each SignIn call; an empty list shows that the form did not
    // reach the provider.
    std::vector<std::string> asked;

  private:
    engine::Life owner_;
    Done done_;
};

class LoginScreenTest : public StartUp {
  protected:
    // A test's provider is a local of the test body and is gone by the time this runs, so the
    // pointer to it is cleared before the base class's teardown. The outcome flags are static and
    // would otherwise carry over into the next test.
    void TearDown() override {
        SocialLogin::SetCurrent(nullptr);
        SessionConstants::f_loginerror = SessionConstants::f_cancellogin = false;
        StartUp::TearDown();
    }

    void OpenLogin() {
        StartGame();
        ASSERT_TRUE(RunUntilScene("Menu", 15));
        GS::Inst->LoadNextScene("Login");
        ASSERT_TRUE(RunUntilScene("Login", 2));
        Frames(1);
        ASSERT_NE(LoginScreen::Inst, nullptr);
    }
    LoginScreen& screen() { return *LoginScreen::Inst; }
    // The comparison is exact, here and in Hidden: a panel partway through its scaling counts as
    // neither shown nor hidden.
    static bool Shown(const engine::ui::Node& n) { return n.localScale.x == 1.f; }
    static bool Hidden(const engine::ui::Node& n) { return n.localScale.x == 0.f; }
    static std::string TextOf(const engine::ui::Node& n) { return n.text ? n.text->value : ""; }
    static void Click(const char* handler, const std::string& arg = "") {
        ASSERT_TRUE(engine::ui::Handlers::Call(handler, arg)) << handler;
    }
    // Having no Loading instance counts as not shown.
    static bool IndicatorShown() {
        return Loading::Inst && Loading::Inst->trans.localScale.x == 1.f;
    }
    void Type(engine::ui::Node& field, const std::string& text) { field.inputField->text = text; }
};

TEST_F(LoginScreenTest, TheGuestConfirmationOpensThenSignsInAsAGuest) {
    OpenLogin();
    EXPECT_TRUE(Shown(screen().LoginScreenrect));
    EXPECT_TRUE(Hidden(screen().FBConformScreen));
    Click("LoginScreen.GuestLogin");
    // The two panels move one after the other: the login panel is down to zero before the
    // confirmation is full size. The second wait brings the total to 1.05 s, just past the full
    // second the opening takes.
    Seconds(0.5f);
    EXPECT_TRUE(Hidden(screen().LoginScreenrect));          // 0.5 s
    EXPECT_LT(screen().FBConformScreen.localScale.x, 1.f);  // still opening
    Seconds(0.55f);
    EXPECT_TRUE(Shown(screen().FBConformScreen));  // 1 s

    engine::log::Capture log;
    Click("LoginScreen.OnCloseFBLogin");
    EXPECT_TRUE(log.Contains("close fb"));
    Seconds(0.2f);
    EXPECT_FALSE(log.Contains("GuestSignup"));  // not before the panel has closed
    // This makes 0.35 s since the click. The sign-up has to appear between 0.2 s and now, along
    // with the closed panel.
    Seconds(0.15f);
    EXPECT_TRUE(Hidden(screen().FBConformScreen));
    EXPECT_TRUE(log.Contains(R"("en":"GuestSignup")"));
    EXPECT_TRUE(IndicatorShown());
}

TEST_F(LoginScreenTest, WithoutAProviderTheSocialButtonSaysSo) {
    OpenLogin();
    // Cleared after the game has started, so that a provider set during start-up would not count
    // either.
    SocialLogin::SetCurrent(nullptr);
    Click("LoginScreen.FacebookLogin");
    Seconds(0.6f);
    EXPECT_TRUE(screen().isAlertShown());
    EXPECT_EQ(TextOf(screen().msg), LoginScreen::kNotSetUp);
    EXPECT_FALSE(screen().isFormShown());
    EXPECT_FALSE(GS::Inst->isFBLoginFlow);
    // The message box's button hides it again, over 0.5 s.
    Click("LoginScreen.OnButtonClick");
    Seconds(0.6f);
    EXPECT_FALSE(screen().isAlertShown());
}

// Follows one social sign-in from the form to the provider, then checks where the returned account
// ends up: LoginProcess, GS and the secret store.
TEST_F(LoginScreenTest, TheFormSignsInThroughTheProvider) {
    OpenLogin();
    TestProvider provider;
    SocialLogin::SetCurrent(&provider);
    Click("LoginScreen.FacebookLogin");
    EXPECT_TRUE(GS::Inst->isFBLoginFlow);
    ASSERT_TRUE(screen().isFormShown());

    // Nothing is asked without a name and an e-mail address.
    Type(screen().SocialName, "Ada Lovelace");
    Click("LoginScreen.OnSocialForm", "ok");
    EXPECT_TRUE(provider.asked.empty());
    EXPECT_FALSE(TextOf(screen().SocialFormMsg).empty());

    Type(screen().SocialEmail, "ada@example.com");
    // The name typed earlier is not entered again, so the exact entry expected below also shows
    // that the refused attempt left it in its field.
    Click("LoginScreen.OnSocialForm", "ok");
    ASSERT_EQ(provider.asked, std::vector<std::string>{"Ada Lovelace <ada@example.com>"});
    // Both hold before the provider has answered: the form closes when the request is made, and
    // the indicator covers the wait.
    EXPECT_FALSE(screen().isFormShown());
    EXPECT_TRUE(IndicatorShown());

    // Capturing starts before the answer, so the check at the end covers what is logged while the
    // token is being stored.
    engine::log::Capture log;
    provider.Answer(
        {SocialAccount{"social-1", "Ada Lovelace", "ada@example.com", "header.payload-signature"},
         ""});
    LoginProcess& login = *LoginProcess::Inst;
    EXPECT_EQ(login.ID, "social-1");
    EXPECT_EQ(login.EmailID, "ada@example.com");
    EXPECT_EQ(GS::Inst->AT, "header.payload-signature");
    // The token is held twice, in GS for the running game and in the secret store under "AT".
    EXPECT_EQ(engine::SecretStore::Current()->Get("AT").value_or(""), "header.payload-signature");
    EXPECT_FALSE(GS::Inst->isFBLoginFlow);
    // The sign-up goes out only while online; this game has no server, so it
    // is not sent, and the token never reaches the log.
    EXPECT_FALSE(log.Contains("header.payload-signature"));
}

TEST_F(LoginScreenTest, CancelAndFailureAreShownOnce) {
    OpenLogin();
    TestProvider provider;
    SocialLogin::SetCurrent(&provider);
    Click("LoginScreen.FacebookLogin");
    Click("LoginScreen.OnSocialForm", "cancel");
    Seconds(0.6f);
    EXPECT_FALSE(screen().isFormShown());
    EXPECT_EQ(TextOf(screen().Title), "Login Cancelled");
    EXPECT_EQ(TextOf(screen().msg), "You have cancelled Facebook login.");
    // Showing the outcome has to lower its flag as well; a flag left up would still report a
    // cancelled login after the player has seen the message.
    EXPECT_FALSE(SessionConstants::f_cancellogin);
    EXPECT_FALSE(GS::Inst->isFBLoginFlow);
    Click("LoginScreen.OnButtonClick");

    // The second attempt starts at once, without waiting out the 0.5 s in which the message box
    // closes.
    Click("LoginScreen.FacebookLogin");
    Type(screen().SocialName, "Ada");
    Type(screen().SocialEmail, "ada@example.com");
    Click("LoginScreen.OnSocialForm", "ok");
    // An answer without an account is a failure, and its text is what the message box has to show,
    // word for word.
    provider.Answer({std::nullopt, "The sign-in service cannot be reached."});
    Seconds(0.6f);
    EXPECT_TRUE(screen().isAlertShown());
    EXPECT_EQ(TextOf(screen().Title), "Login Error");
    EXPECT_EQ(TextOf(screen().msg), "The sign-in service cannot be reached.");
    EXPECT_FALSE(SessionConstants::f_loginerror);
    // The indicator came up with the request, so a failed answer has to take it down again or it
    // would stay over the message.
    EXPECT_FALSE(IndicatorShown());
}

// The flag is raised in the lobby, before the login screen exists, so the screen has to find it by
// itself when it starts.
TEST_F(LoginScreenTest, AnOutcomeLeftBeforeTheScreenStartsIsShownWhenItOpens) {
    struct Case {
        bool error;
        const char* title;
        const char* message;
    };
    for (Case c : {Case{true, "Login Error", "token expired"},
                   Case{false, "Login Cancelled", "You have cancelled Facebook login."}}) {
        SCOPED_TRACE(c.title);
        StartGame();
        ASSERT_TRUE(RunUntilScene("Menu", 15));
        // Set in both rounds, so the cancelled round also shows that its fixed message is not
        // replaced by the error text.
        LoginProcess::Inst->l_error = "token expired";
        (c.error ? SessionConstants::f_loginerror : SessionConstants::f_cancellogin) = true;
        GS::Inst->LoadNextScene("Login");
        ASSERT_TRUE(RunUntilScene("Login", 2));
        Seconds(0.6f);
        ASSERT_NE(LoginScreen::Inst, nullptr);
        EXPECT_TRUE(screen().isAlertShown());
        EXPECT_EQ(TextOf(screen().Title), c.title);
        EXPECT_EQ(TextOf(screen().msg), c.message);
        // Either flag left up here would leak into the next round, since the flags are static and
        // outlive the game.
        EXPECT_FALSE(SessionConstants::f_loginerror || SessionConstants::f_cancellogin);
        // Ends this round's game so that the next StartGame begins from a new one.
        game_.reset();
    }
}

// Covers both ways to the notice: a message that arrives while the lobby is open, and a flag
// already up when the lobby opens.
TEST_F(LoginScreenTest, TheLobbyShowsTheNoticeOfASignInElsewhere) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("Menu", 15));
    Frames(1);
    ASSERT_NE(AnotherFBLoginAlert::Inst, nullptr);
    EXPECT_FALSE(AnotherFBLoginAlert::Inst->isShown());
    // The envelope carries a code and no data, and no frame passes before the checks, so the
    // notice has to open within this call.
    SocketEventReceiver::Inst->ReceiveData(engine::Json{{"en", "AnotherLogin"}});
    EXPECT_TRUE(AnotherFBLoginAlert::Inst->isShown());
    EXPECT_FALSE(GS::Inst->isAnotherFBLogin);  // taken by the notice
    Click("AnotherFBLoginAlert.ClickReConnect");
    EXPECT_FALSE(AnotherFBLoginAlert::Inst->isShown());
    EXPECT_TRUE(LoginProcess::Inst->LastCallFB);  // the next login is the social one

    // A flag left while the online lobby was away shows it when the lobby opens.
    GS::Inst->isAnotherFBLogin = true;
    GS::Inst->gameMode = GameMode::Online;
    GS::Inst->LoadNextScene("Menu");
    // Menu is loaded from Menu, so the name alone cannot tell the new lobby from the old one.
    // Seeing Wait first proves that the old scene was left; without this step the next line could
    // succeed at once in the old lobby.
    ASSERT_TRUE(RunUntilScene("Wait", 1));
    ASSERT_TRUE(RunUntilScene("Menu", 2));
    Frames(2);
    // Looked up again because the reload replaced the lobby's screens.
    ASSERT_NE(AnotherFBLoginAlert::Inst, nullptr);
    EXPECT_TRUE(AnotherFBLoginAlert::Inst->isShown());
    EXPECT_FALSE(GS::Inst->isAnotherFBLogin);
}

}  // namespace
