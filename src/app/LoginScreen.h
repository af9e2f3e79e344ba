#pragma once
// The login screen of the "Login" scene (LoginScreen::Inst while it is open):
// the guest and social sign-in buttons, the guest confirmation panel, the
// social sign-in form and a titled message box.
//
// Guest: GuestLogin opens the confirmation panel (1 s) over the buttons
// (closing in 0.5 s); its continue button (OnCloseFBLogin) closes the panel
// (0.3 s) and then LoginWithGuest shows the loading indicator and sends
// "GuestSignup". Social: FacebookLogin marks the social flow and, with a
// provider set up, opens the form for a name and an e-mail address (at first
// the offline profile's name and the address last signed in with, preference
// "Email"); its sign-in button asks the provider, whose account LoginProcess
// turns into "FBSignup".
// Without a provider a message says that social login is not set up. The form's
// cancel sets SessionConstants.f_cancellogin, a failure f_loginerror with
// LoginProcess.l_error; CheckLoginOutcome shows either and clears it, when the
// screen starts and whenever the outcome arrives (the server's refusal too).
//
// Animations run on real time with ease-out-exponential curves. The layout's
// buttons call "LoginScreen.GuestLogin", "LoginScreen.OnCloseFBLogin",
// "LoginScreen.FacebookLogin", "LoginScreen.OnSocialForm" ("ok" or "cancel")
// and "LoginScreen.OnButtonClick" (the message box).
//
// Nodes below the screen's root: "LoginScreenrect", "FBConformScreen",
// "PermissionAlert" with the texts "Title" and "msg", "SocialForm" with the
// input fields "SocialName", "SocialEmail" and the text "SocialFormMsg", and
// the texts "lbls" and "feedTxt".

#include <optional>
#include <string>

#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Node.h"

struct SocialSignInResult;

class LoginScreen : public engine::Object, public engine::Singleton<LoginScreen> {
  public:
    static constexpr float kPanelOpenSeconds = 1.0f;
    static constexpr float kButtonsCloseSeconds = 0.5f;
    static constexpr float kPanelCloseSeconds = 0.3f;
    static constexpr float kAlertSeconds = 0.5f;
    static constexpr const char* kNotSetUp = "Social login is not set up.";

    // Finds its nodes below `root` (a missing one is a LayoutError) and
    // registers the layout's handlers.
    explicit LoginScreen(engine::ui::Node& root);
    ~LoginScreen() override;

    engine::ui::Node& root;
    engine::ui::Node& LoginScreenrect;
    engine::ui::Node& FBConformScreen;
    engine::ui::Node& PermissionAlert;
    engine::ui::Node& SocialForm;
    engine::ui::Node& SocialName;
    engine::ui::Node& SocialEmail;
    engine::ui::Node& SocialFormMsg;
    engine::ui::Node& Title;
    engine::ui::Node& msg;
    engine::ui::Node& lbls;
    engine::ui::Node& feedTxt;

    // The screen starts: background music stops, then CheckLoginOutcome.
    void Start();
    // Shows a waiting social-login error or cancellation (and clears its flag).
    void CheckLoginOutcome();

    void OpenLoginScreen();
    void CloseScreen();
    void GuestLogin();
    void OnCloseFBLogin();
    void LoginWithGuest();
    void FacebookLogin();
    void OnSocialForm(const std::string& arg);
    void ShowAlert(const std::string& title, const std::string& message);
    void Hide();
    void OnButtonClick(const std::string& arg);

    bool isAlertShown() const { return !engine::ui::IsZeroScale(PermissionAlert.localScale); }
    bool isFormShown() const { return !engine::ui::IsZeroScale(SocialForm.localScale); }

  private:
    void StopAnimations();
    void ScaleTo(engine::Tween& tween, engine::ui::Node& node, float to, float seconds);
    void AnimateAlert(float from, float to);
    void OnSocialAnswer(const SocialSignInResult& result);
    void EndSocialFlow();
    static std::string FieldText(const engine::ui::Node& field);

    engine::Tween rectTween_, panelTween_, alertTween_;
};
