/*
 * Runs the login screen: guest sign-in through a panel, social sign-in through a form, and one
 * message box for refusals and cancellations. Button handlers and the "ERROR" event lead in, and
 * LoginProcess receives the sign-in. A failed or cancelled attempt is marked by a flag in
 * SessionConstants, which CheckLoginOutcome clears and turns into a message. Panels are never made
 * or destroyed here but shown and hidden by scale, 1 or 0, so a tween still running on a panel has
 * to be cancelled before its scale is set directly.
 */
#include "app/LoginScreen.h"

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "core/SessionConstants.h"
#include "engine/Log.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/LayoutError.h"
#include "net/LoginProcess.h"
#include "net/SocketEventReceiver.h"
#include "services/SocialLogin.h"
#include "services/SoundManager.h"
#include "ui/ClickSound.h"

namespace {

// A node without a text part is given one first, so a layout may leave it out.
void SetText(engine::ui::Node& node, const std::string& value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}

void ShowIndicator() {
    // The shared objects are reached through Inst, and a missing one just means the step is
    // skipped.
    if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
}

void HideIndicator() {
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
}

void StopMusic() {
    if (audio::SoundManager::Inst) audio::SoundManager::Inst->StopBG();
}

engine::ui::Node& RequireInput(engine::ui::Node& root, std::string_view name) {
    engine::ui::Node& node = root.Require(name);
    // A node of the right name but the wrong kind counts as missing too. This lets later code use
    // inputField on these nodes without a check.
    if (!node.inputField)
        throw engine::ui::LayoutError("", std::string(name) + " (an input field)");
    return node;
}

}  // namespace

// The nodes are looked up before any handler is registered, so a missing one throws with nothing
// to undo. Title and msg are searched inside PermissionAlert, which therefore has to be declared
// before them in the class.
LoginScreen::LoginScreen(engine::ui::Node& screen)
    : root(screen),
      LoginScreenrect(screen.Require("LoginScreenrect")),
      FBConformScreen(screen.Require("FBConformScreen")),
      PermissionAlert(screen.Require("PermissionAlert")),
      SocialForm(screen.Require("SocialForm")),
      SocialName(RequireInput(screen, "SocialName")),
      SocialEmail(RequireInput(screen, "SocialEmail")),
      SocialFormMsg(screen.Require("SocialFormMsg")),
      Title(PermissionAlert.Require("Title")),
      msg(PermissionAlert.Require("msg")),
      lbls(screen.Require("lbls")),
      feedTxt(screen.Require("feedTxt")) {
    using engine::ui::Handlers;
    // Registering under `*this` lets the destructor remove all these handlers with one call.
    Handlers::Register(*this, "LoginScreen.GuestLogin",
                       [this](const std::string&) { GuestLogin(); });
    Handlers::Register(*this, "LoginScreen.OnCloseFBLogin",
                       [this](const std::string&) { OnCloseFBLogin(); });
    Handlers::Register(*this, "LoginScreen.FacebookLogin",
                       [this](const std::string&) { FacebookLogin(); });
    Handlers::Register(*this, "LoginScreen.OnSocialForm",
                       [this](const std::string& arg) { OnSocialForm(arg); });
    Handlers::Register(*this, "LoginScreen.OnButtonClick",
                       [this](const std::string& arg) { OnButtonClick(arg); });
    // A refused sign-in: LoginProcess (registered first) has set the outcome.
    SocketEventReceiver::On("ERROR", *this, [this](const engine::Json&) { CheckLoginOutcome(); });
    // The form and the message box start hidden, whatever scale the layout gives them.
    SocialForm.localScale = engine::Vec3::zero();
    PermissionAlert.localScale = engine::Vec3::zero();
    StopAnimations();
}

// The tweens write through plain node pointers, so they are stopped before the screen goes. The
// message box has its own tween, which StopAnimations leaves alone.
LoginScreen::~LoginScreen() {
    StopAnimations();
    alertTween_.Cancel();
    engine::ui::Handlers::Unregister(*this);
}

// ---- opening -----------------------------------------------------------------------

void LoginScreen::Start() {
    StopMusic();
    // The flags live outside this object, so an outcome set before the screen existed is shown as
    // it opens.
    CheckLoginOutcome();
}

// Handles one outcome per call, an error before a cancellation. Each flag is cleared first so that
// its message appears once; with neither set, nothing happens.
void LoginScreen::CheckLoginOutcome() {
    if (SessionConstants::f_loginerror) {
        SessionConstants::f_loginerror = false;
        EndSocialFlow();
        OpenLoginScreen();
        ShowAlert("Login Error", LoginProcess::Inst ? LoginProcess::Inst->l_error : "");
    } else if (SessionConstants::f_cancellogin) {
        SessionConstants::f_cancellogin = false;
        EndSocialFlow();
        OpenLoginScreen();
        ShowAlert("Login Cancelled", "You have cancelled Facebook login.");
    }
}

// Leaves alertTween_ out on purpose of order: CheckLoginOutcome and others can reopen the screen
// without cutting off a message box in motion.
void LoginScreen::StopAnimations() {
    rectTween_.Cancel();
    panelTween_.Cancel();
}

// Puts back the state before GuestLogin: buttons shown, guest panel hidden. A tween left running
// would overwrite these scales at its next step.
void LoginScreen::OpenLoginScreen() {
    StopAnimations();
    root.localScale = engine::Vec3::one();
    LoginScreenrect.localScale = engine::Vec3::one();
    FBConformScreen.localScale = engine::Vec3::zero();
    StopMusic();
}

// Only the root is scaled to 0; the panels keep their own scales until OpenLoginScreen sets them
// again.
void LoginScreen::CloseScreen() {
    StopAnimations();
    root.localScale = engine::Vec3::zero();
}

// Starts from the node's present scale, so a panel turned back at 0.6 shrinks from 0.6 without a
// jump. x stands for all three axes, which are set alike here. Ignoring the time scale keeps the
// panels moving even while game time is stopped.
void LoginScreen::ScaleTo(engine::Tween& tween, engine::ui::Node& node, float to, float seconds) {
    tween.Cancel();
    engine::ui::Node* target = &node;
    tween = engine::Tween::Value(*this, target, node.localScale.x, to, seconds,
                                 [target](float s) {
                                     target->localScale = {s, s, s};
                                 })
                .setEase(engine::Ease::OutExpo)
                .setIgnoreTimeScale(true);
}

// ---- guest ---------------------------------------------------------------------------

void LoginScreen::GuestLogin() {
    PlayClickSound();
    // Each panel has its own tween, so the guest panel grows while the buttons shrink.
    ScaleTo(panelTween_, FBConformScreen, 1, kPanelOpenSeconds);
    ScaleTo(rectTween_, LoginScreenrect, 0, kButtonsCloseSeconds);
}

// Closing this panel goes on to the guest login; it does not lead back to the buttons.
void LoginScreen::OnCloseFBLogin() {
    engine::log::Info("close fb");
    PlayClickSound();
    ScaleTo(panelTween_, FBConformScreen, 0, kPanelCloseSeconds);
    // Set after ScaleTo, which assigns a new tween and would lose a callback set earlier. The
    // login thus starts once the panel has finished closing.
    panelTween_.setOnComplete([this] { LoginWithGuest(); });
}

void LoginScreen::LoginWithGuest() {
    ShowIndicator();
    if (LoginProcess::Inst) LoginProcess::Inst->LoginGuest();
}

// ---- social ------------------------------------------------------------------------

void LoginScreen::FacebookLogin() {
    // Marks the social flow as running; EndSocialFlow or a successful answer in OnSocialAnswer
    // clears it.
    if (GS::Inst) GS::Inst->isFBLoginFlow = true;
    PlayClickSound();
    SocialLogin* provider = SocialLogin::Current();
    // Without a configured provider the form never opens and the player gets a message instead.
    if (!provider || !provider->IsConfigured()) {
        EndSocialFlow();
        ShowAlert("Social Login", kNotSetUp);
        return;
    }
    // The form covers the screen; the indicator waits for the provider's answer.
    panelTween_.Cancel();
    FBConformScreen.localScale = engine::Vec3::zero();
    // Removes the hint an earlier attempt may have left in the form.
    SetText(SocialFormMsg, "");
    // The form starts with the offline profile's name and the address last used.
    if (SocialName.inputField->text.empty())
        SocialName.inputField->text = prefs::GetString(prefs::name);
    // Filled in only when empty, so text typed in an earlier attempt is kept.
    if (SocialEmail.inputField->text.empty())
        SocialEmail.inputField->text = prefs::GetString(prefs::Email);
    SocialForm.localScale = engine::Vec3::one();
}

std::string LoginScreen::FieldText(const engine::ui::Node& field) {
    return field.inputField ? field.inputField->text : std::string();
}

void LoginScreen::OnSocialForm(const std::string& arg) {
    PlayClickSound();
    // Every argument but "ok" cancels. It goes through the flag so that this cancellation gets the
    // same clean-up and message as one marked elsewhere.
    if (arg != "ok") {
        SocialForm.localScale = engine::Vec3::zero();
        SessionConstants::f_cancellogin = true;
        CheckLoginOutcome();
        return;
    }
    std::string name = FieldText(SocialName);
    std::string email = FieldText(SocialEmail);
    // Asks only for a name that is not empty and an '@' somewhere, so "a@b" passes. Otherwise the
    // form stays open with a hint.
    if (name.empty() || email.find('@') == std::string::npos) {
        SetText(SocialFormMsg, "Enter your name and your e-mail address.");
        return;
    }
    SocialLogin* provider = SocialLogin::Current();
    if (!provider) return;
    SocialForm.localScale = engine::Vec3::zero();
    // Shown before SignIn, so that even an answer given at once finds the indicator up and can
    // take it down.
    ShowIndicator();
    provider->SignIn(name, email, *this,
                     [this](const SocialSignInResult& result) { OnSocialAnswer(result); });
}

void LoginScreen::OnSocialAnswer(const SocialSignInResult& result) {
    if (!result.account) {
        // CheckLoginOutcome reads its message from l_error, so the provider's reason is put there
        // before the flag is set.
        if (LoginProcess::Inst) LoginProcess::Inst->l_error = result.error;
        SessionConstants::f_loginerror = true;
        CheckLoginOutcome();
        return;
    }
    // EndSocialFlow is not used here because it would also hide the indicator.
    if (GS::Inst) GS::Inst->isFBLoginFlow = false;
    const SocialAccount& account = *result.account;
    // Kept so that FacebookLogin can fill in the address next time.
    prefs::SetString(prefs::Email, account.email);
    // The indicator stays up until "user_data" (or a refusal) answers the sign-up.
    if (LoginProcess::Inst)
        LoginProcess::Inst->OnSocialSignIn(account.id, account.name, account.email,
                                           account.idToken);
}

void LoginScreen::EndSocialFlow() {
    if (GS::Inst) GS::Inst->isFBLoginFlow = false;
    HideIndicator();
}

// ---- the message box ----------------------------------------------------------------

void LoginScreen::AnimateAlert(float from, float to) {
    alertTween_.Cancel();
    engine::ui::Node* alert = &PermissionAlert;
    alertTween_ = engine::Tween::Value(*this, alert, from, to, kAlertSeconds,
                                       [alert](float v) {
                                           alert->localScale = {v, v, v};
                                       })
                      .setEase(engine::Ease::OutExpo)
                      .setIgnoreTimeScale(true);
}

// There is one box, so a new message replaces the one on show.
void LoginScreen::ShowAlert(const std::string& title, const std::string& message) {
    SetText(Title, title);
    SetText(msg, message);
    AnimateAlert(0, 1);
}

void LoginScreen::Hide() {
    // Starts from full size, even when the box was still opening.
    AnimateAlert(1, 0);
}

// The argument is ignored: every button of the box closes it and takes down the indicator.
void LoginScreen::OnButtonClick(const std::string&) {
    PlayClickSound();
    Hide();
    HideIndicator();
}
