/*
 * Fills the lobby header with the player's name, balances, picture and badges, handles its
 * navigation options and sends copies of a racket flying between buttons. The values come from
 * GS::userInfo online and from the stored preferences offline, and SaveTheProfiledata writes the
 * displayed offline values back. Taps go through OnButtonClick, which takes the shared
 * isCanTouchUI flag, opens the screen and moves the highlight. Work that belongs to other lobby
 * parts is reached through hooks, which may be unset and are tested before use. SetActive ties the
 * picture and coin events to the header's visibility.
 */
#include "lobby/UIHeader.h"

#include <sys/stat.h>

#include <cmath>

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "core/SceneNames.h"
#include "core/ScreenNames.h"
#include "core/SessionConstants.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/services/FileStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Node.h"
#include "engine/ui/NodeTweens.h"
#include "engine/ui/RichText.h"
#include "net/LoginProcess.h"
#include "net/SocketEventReceiver.h"
#include "net/SocketHandler.h"
#include "services/Avatars.h"
#include "ui/ClickSound.h"
#include "ui/FlyingCopy.h"

namespace {

void SetText(engine::ui::Node& node, const std::string& value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}

// A balance as the server sends it ("12345", "12345.0", 12345) in whole units.
std::optional<std::int64_t> Count(std::string_view text) {
    // The whole-number reading comes first, since a float cannot hold every large integer; the
    // float reading rounds to the nearest whole, so 12.5 becomes 13.
    if (auto whole = engine::json::ParseLong(text)) return *whole;
    if (auto real = engine::json::ParseFloat(text); real && std::isfinite(*real))
        return static_cast<std::int64_t>(std::llround(*real));
    return std::nullopt;
}

std::string Formatted(std::string_view text) {
    if (auto n = Count(text)) return GS::FormateCoins(*n);
    return engine::ui::EscapeRichText(text);
}

// A displayed balance back to the number it shows ("12,345" -> "12345").
std::string WithoutSeparators(std::string_view shown) {
    std::string out;
    for (char c : shown)
        if (c != ',') out += c;
    return out;
}

// The screen each navigation option opens (empty: none of its own).
std::string_view ScreenOf(int id) {
    switch (id) {
        case 0:
            return screen::DashBoard;
        case 1:
            return screen::Inbox;
        case 2:
            return screen::Notification;
        case 3:
            return screen::Store;
        case 4:
            return screen::Buddies;
        case 6:
            return screen::Leaderboard;
        case 7:
            return screen::Setting;
        case 8:
            return "Profile";
        default:
            return "";
    }
}

void ShowLoading() {
    if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
}
void HideLoading() {
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
}

}  // namespace

UIHeader::UIHeader(engine::ui::Node& header, engine::ui::Canvas& canvas,
                   const engine::ui::Node* racketPrefab)
    : root(header),
      TxtFrndz(header.Require("TxtFrndz")),
      TxtCoin(header.Require("TxtCoin")),
      TxtRacket(header.Require("TxtRacket")),
      TxtName(header.Require("TxtName")),
      InboxBuzzCount(header.Require("InboxBuzzCount")),
      NotifBuzzCount(header.Require("NotifBuzzCount")),
      InboxBuzz(header.Require("InboxBuzz")),
      NotifBuzz(header.Require("NotifBuzz")),
      FBLoginAlertBox(header.Require("FBLoginAlertBox")),
      _rectCoinIcon(header.Require("CoinIcon")),
      _rectRacketIcon(header.Require("RacketIcon")),
      _claimRacketBtn(header.Require("ClaimRacketBtn")),
      canvas_(canvas),
      racketPrefab_(racketPrefab) {
    _tournametRacketBtn = canvas.root().Find("TOURNAMENT");
    for (const auto& option : header.Require("HeaderOptions").children()) {
        // HighLightOption colours each image without testing for it, so an option lacking one gets
        // it here.
        if (!option->image) option->image.emplace();
        // The position of a child is its option id, so the order of HeaderOptions in the layout
        // has to match ScreenOf.
        HeaderOptions.push_back(option.get());
    }
    engine::ui::Node& picture = header.Require("ProfilePic");
    loader = std::make_unique<IMGLoader>(picture, picture.Find("Preloader"));
    loader->isOwnPicture = true;
    loader->tag = std::string(IMGLoader::kProfileTag);
    FBLoginAlertBox.localScale = engine::Vec3::zero();
    engine::ui::Handlers::Register(*this, "UIHeader.OnButtonClick", [this](const std::string& arg) {
        if (auto id = engine::json::ParseInt(arg))
            OnButtonClick(*id);
        else
            engine::log::Warning("UIHeader: option \"" + arg + "\" is not a number");
    });
    engine::ui::Handlers::Register(*this, "UIHeader.OnFBLoginClicked",
                                   [this](const std::string& arg) { OnFBLoginClicked(arg); });
    Subscribe();
    SocketEventReceiver::On("update_rackets", *this,
                            [this](const engine::Json&) { UpdateRackets(); });
    SocketEventReceiver::On("IBCU", *this, [this](const engine::Json&) { SetInboxBuzz(); });
    if (Online())
        SetData();
    else
        SetOfflineData();
}

UIHeader::~UIHeader() = default;

bool UIHeader::Online() const {
    return GS::Inst && GS::Inst->gameMode == GameMode::Online;
}

void UIHeader::Subscribe() {
    // Removing first keeps one subscription per event, as SetActive(true) may come again while the
    // header is already on.
    TennisEventManager::OnUpdateUserIcon.Unsubscribe(*this);
    TennisEventManager::OnUpdateCoins.Unsubscribe(*this);
    TennisEventManager::OnUpdateUserIcon.Subscribe(
        *this, [this](const Picture& sprite) { SetProfilePic(sprite); });
    TennisEventManager::OnUpdateCoins.Subscribe(
        *this, [this](const std::string& coins) { UpdateCoins(coins); });
}

bool UIHeader::active() const {
    return root.active;
}

void UIHeader::SetActive(bool on) {
    root.active = on;
    // Only the picture and coin subscriptions follow this switch; the button and socket handlers
    // from the constructor stay registered.
    if (on) {
        Subscribe();
    } else {
        TennisEventManager::OnUpdateUserIcon.Unsubscribe(*this);
        TennisEventManager::OnUpdateCoins.Unsubscribe(*this);
    }
}

// ---- filling -------------------------------------------------------------------

void UIHeader::ShowTexts(const std::string& friends, const std::string& coins,
                         const std::string& rackets, const std::string& name) {
    SetText(TxtFrndz, engine::ui::EscapeRichText(friends));
    SetText(TxtCoin, Formatted(coins));
    SetText(TxtRacket, Formatted(rackets));
    SetText(TxtName, engine::ui::EscapeRichText(name));
}

void UIHeader::SetData() {
    if (!GS::Inst) return;
    UserData& user = GS::Inst->userInfo;
    SetProfilePic();
    // The record keeps the unfiltered name; the display and the UpdateUserName event get the
    // filtered one.
    std::string name = SessionConstants::FilterTxt(user.Name);
    ShowTexts(user.Frndz, user.Coins, user.Rackets, name);
    // The online profile stays in GS: the offline one ("frds", "coin",
    // "racket", "name") is the offline game's own and survives the session.
    TennisEventManager::UpdateUserName(name);
    SetInboxBuzz();
    SetNotificationBuzz();
}

void UIHeader::SetOfflineData() {
    if (!GS::Inst) return;
    UserData& user = GS::Inst->userInfo;
    loader->LoadIMG(avatars::Player());
    std::string friends(kFirstFriends), coins(kFirstCoins), rackets(kFirstRackets),
        name(kFirstName);
    // A stored name stands for a whole stored profile: with it all four values come from the
    // preferences, without it all four are the kFirst constants.
    if (prefs::Has(prefs::name)) {
        friends = prefs::GetString(prefs::frds);
        coins = WithoutSeparators(prefs::GetString(prefs::coin));
        rackets = WithoutSeparators(prefs::GetString(prefs::racket));
        name = prefs::GetString(prefs::name);
    }
    ShowTexts(friends, coins, rackets, name);
    // The record keeps numbers it can read back, not the display's separators.
    user.Name = name;
    user.Coins = coins;
    user.Frndz = friends;
    user.Rackets = rackets;
    SetInboxBuzz();
    SetNotificationBuzz();
}

void UIHeader::SetProfilePic() {
    // The avatar fills the frame at once, and stays when the address is empty or names a built-in
    // one.
    loader->LoadIMG(avatars::Player());
    // A picture of the player's own (no built-in avatar) is fetched; once it
    // is there it is the player's picture on every screen (userInfo.PP).
    const std::string& url = GS::Inst ? GS::Inst->userInfo.PicUrl : std::string();
    if (!url.empty() && avatars::FromAddress(url).empty()) loader->LoadIMG(url, false);
}

void UIHeader::SetProfilePic(const Picture& sprite) {
    loader->LoadIMG(sprite);
    // The chosen picture becomes the offline copy of the player's picture.
    if (!sprite.isDefault() && !avatars::IsBuiltIn(sprite.key) &&
        sprite.key != IMGLoader::OfflinePicturePath()) {
        auto file = engine::files::ReadWholeFile(sprite.key);
        std::string error;
        // Each test runs only if the one before passed, so the stored picture is replaced only by
        // bytes that were read without error and look like a PNG; mode 0600 lets the owner alone
        // read and write it.
        if (file.status != engine::files::ReadStatus::Ok || !pictures::LooksLikePng(file.bytes) ||
            !engine::files::WriteFileAtomically(IMGLoader::OfflinePicturePath(), file.bytes, 0600,
                                                &error))
            engine::log::Warning("UIHeader: the new picture could not be kept for offline display");
    }
    if (GS::Inst) SetText(TxtName, engine::ui::EscapeRichText(GS::Inst->userInfo.Name));
}

void UIHeader::ShowName(const std::string& name) {
    SetText(TxtName, engine::ui::EscapeRichText(name));
}

void UIHeader::UpdateCoins(const std::string& text) {
    // A bad balance leaves the last good one on display. Only the text changes here;
    // userInfo.Coins is not written.
    if (!Count(text)) {
        engine::log::Warning("UIHeader: coin balance \"" + text + "\" is not a number");
        return;
    }
    SetText(TxtCoin, Formatted(text));
}

void UIHeader::UpdateRackets() {
    // The "update_rackets" message itself is not read, so userInfo.Rackets must hold the new
    // number before this runs.
    if (GS::Inst) SetText(TxtRacket, Formatted(GS::Inst->userInfo.Rackets));
}

void UIHeader::SetInboxBuzz() {
    if (!GS::Inst) return;
    const std::string& count = GS::Inst->userInfo.Inbox;
    SetText(InboxBuzzCount, engine::ui::EscapeRichText(count));
    // "3" lights the badge; "0", a negative number or text that ParseInt rejects leaves it off.
    InboxBuzz.active = count != "0" && engine::json::ParseInt(count).value_or(0) > 0;
}

void UIHeader::SetNotificationBuzz() {
    if (!GS::Inst) return;
    const std::string& count = GS::Inst->userInfo.Notific;
    SetText(NotifBuzzCount, engine::ui::EscapeRichText(count));
    NotifBuzz.active = count != "0" && engine::json::ParseInt(count).value_or(0) > 0;
}

// ---- navigation ------------------------------------------------------------------

void UIHeader::HighLightOption(int id) {
    // An id outside the list becomes -1, which equals no index, so every option returns to the
    // normal colour.
    highlighted_ = id >= 0 && id < static_cast<int>(HeaderOptions.size()) ? id : -1;
    for (size_t i = 0; i < HeaderOptions.size(); ++i)
        HeaderOptions[i]->image->color =
            static_cast<int>(i) == highlighted_ ? OptionSelected : OptionNormal;
}

void UIHeader::OnButtonClick(int id) {
    GS* gs = GS::Inst;
    // A tap during another navigation is dropped silently, so a caller that must get through sets
    // the flag first, as SelectCoin::RefusedWithoutCoins does.
    if (!gs || !gs->isCanTouchUI) return;
    if (id < 0 || id >= kOptionCount) {
        engine::log::Warning("UIHeader: no option " + std::to_string(id));
        return;
    }
    std::string_view target = ScreenOf(id);
    // This test has to stay ahead of the tap lock and the indicator: returning after them would
    // leave both on, with no screen opening to release them. The dashboard is exempt from the
    // lookup.
    if (!target.empty() && target != screen::DashBoard && hooks.hasScreen &&
        !hooks.hasScreen(target)) {
        engine::log::Info("UIHeader: the lobby has no screen \"" + std::string(target) + "\" yet");
        return;
    }
    gs->isCanTouchUI = false;  // the screen that opens allows taps again
    ShowLoading();
    PlayClickSound();
    if (hooks.setBuddiesList) hooks.setBuddiesList(1);
    // The invite box is no screen, so the option before it stays remembered; closing the box
    // restores that highlight.
    if (id != kInviteOption) lastOptID = id;
    if (Online() && hooks.emptyBetList) hooks.emptyBetList();
    switch (id) {
        case 2:
            // The record is zeroed along with the badge, or the next SetNotificationBuzz would
            // bring the old count back.
            gs->userInfo.Notific = "0";
            SetText(NotifBuzzCount, "0");
            NotifBuzz.active = false;
            TennisEventManager::OpenScreen(target);
            break;
        case kInviteOption: {
            ShowLoading();
            bool social = hooks.socialSession
                              ? hooks.socialSession()
                              : LoginProcess::Inst && LoginProcess::Inst->Session == "FB";
            // No screen opens for this option, so the lock is released here.
            gs->isCanTouchUI = true;
            if (social) {
                // A social session still needs the friends permission among those stored under
                // PER; without it the missing-permission hook is called.
                if (prefs::GetString(prefs::PER).find("user_friends") == std::string::npos) {
                    HideLoading();
                    if (hooks.showMissingPermission) hooks.showMissingPermission();
                }
            } else {
                HideLoading();
                FBLoginAlertBox.localScale = engine::Vec3::one();
            }
            break;
        }
        case 7:
            gs->PreviousWindow = "Setting";
            TennisEventManager::OpenScreen(target);
            break;
        case 8:
            gs->PreviousWindow = "DashBoard";
            // The profile is opened by its hook, not by name; "Profile" from ScreenOf serves only
            // the lookup above.
            TennisEventManager::OpenScreen(screen::None);
            if (hooks.openOwnProfile) hooks.openOwnProfile();
            break;
        default:
            TennisEventManager::OpenScreen(target);
            break;
    }
    // Set after the screens have been told, so that this option wins over a highlight changed on
    // the way.
    HighLightOption(id);
}

void UIHeader::OnFBLoginClicked(const std::string& arg) {
    PlayClickSound();
    GS* gs = GS::Inst;
    // Any other argument closes the box and puts the highlight back on the option used before the
    // invite.
    if (arg == "Logout") {
        if (gs && gs->isCanTouchUI) {
            if (LoginProcess::Inst) {
                gs->isCanTouchUI = false;
                ShowLoading();
                // "LOGOUT", the stored session forgotten, then the "Login" scene.
                LoginProcess::Inst->Logout();
            } else {
                engine::log::Warning("UIHeader: no login to sign out of");
            }
        }
    } else {
        HighLightOption(lastOptID);
    }
    FBLoginAlertBox.localScale = engine::Vec3::zero();
}

void UIHeader::OnReConnectWithFB() {
    if (!GS::Inst) return;
    GS::Inst->LoadNextScene(scene::Menu);
    if (hooks.reconnectSocial)
        hooks.reconnectSocial();
    else if (SocketHandler::Inst)
        SocketHandler::Inst->FBReconnecting();
}

void UIHeader::LoadPreviousScreen() {
    if (GS::Inst && GS::Inst->PrevScreen == UIScreen::Profile && hooks.showProfileAgain)
        hooks.showProfileAgain();
}

void UIHeader::SaveTheProfiledata() {
    if (Online()) {
        engine::log::Info("UIHeader: an online profile is not kept as the offline one");
        return;
    }
    // PlainText turns the displayed markup text back into plain text; SetOfflineData escapes what
    // it loads, so a stored escape would be escaped a second time.
    auto shown = [](const engine::ui::Node& node) {
        return engine::ui::PlainText(node.text ? node.text->value : "");
    };
    // Balances are kept as the numbers they are, never as displayed.
    prefs::SetString(prefs::frds, shown(TxtFrndz));
    prefs::SetString(prefs::coin, WithoutSeparators(shown(TxtCoin)));
    prefs::SetString(prefs::racket, WithoutSeparators(shown(TxtRacket)));
    prefs::SetString(prefs::name, shown(TxtName));
    prefs::Save();
}

// ---- flying rackets -----------------------------------------------------------------

namespace {
// Coroutine that launches the copies 0.1 seconds apart and clears them once the last has landed.
// Its points and scales are taken by value because Fly returns long before it ends; prototype,
// parent and header are pointers and must outlive the flight.
engine::Routine Release(UIHeader* header, const engine::ui::Node* prototype,
                        engine::ui::Node* parent, engine::Vec3 start, engine::Vec3 target,
                        float startScale, float endScale, float moveSeconds, float scaleSeconds,
                        int count) {
    for (int i = 0; i < count; ++i) {
        engine::ui::Node& copy =
            flying::PlaceCopy(*prototype, *parent, {startScale, startScale, 1});
        copy.anchoredPosition = start;
        engine::ui::Node* node = &copy;
        // The copy may be destroyed before its move ends, so the callback tests this life before
        // using the pointer.
        engine::Life life = copy.life();
        engine::ui::MoveTo(*header, copy, target, moveSeconds)
            .setEase(engine::Ease::OutExpo)
            .setOnComplete([node, life] {
                if (engine::Alive(life)) node->active = false;
            });
        engine::ui::ScaleTo(*header, copy, {endScale, endScale, 1}, scaleSeconds).setDelay(0.1f);
        co_await engine::WaitSeconds(0.1f);
    }
    // For nine copies moving 0.8 seconds, the last starts at 0.8 and lands at 1.6, while this wait
    // ends at 1.8.
    co_await engine::WaitSeconds(moveSeconds + 0.1f);
    // The copies have landed (and hidden themselves): they go.
    std::vector<engine::ui::Node*> gone;
    // Copies of another flight to the same parent that are still moving are active and so are
    // spared; collecting first avoids changing the child list while walking it.
    for (const auto& child : parent->children())
        if (!child->active && child->name == prototype->name) gone.push_back(child.get());
    for (engine::ui::Node* node : gone) node->Destroy();
}
}  // namespace

void UIHeader::Fly(const engine::ui::Node& from, const engine::ui::Node& to,
                   engine::ui::Node& parent, float startScale, float endScale, float moveSeconds,
                   float scaleSeconds, int count) {
    if (!racketPrefab_) return;
    engine::Vec2 size = canvas_.size();
    // Both ends are worked out once, relative to parent, so a button that moves later does not
    // bend the flight.
    engine::Vec3 start = flying::PositionOver(parent, from, size);
    engine::Vec3 target = flying::PositionOver(parent, to, size);
    engine::StartRoutine(*this, Release(this, racketPrefab_, &parent, start, target, startScale,
                                        endScale, moveSeconds, scaleSeconds, count));
}

void UIHeader::ClaimRacketAdded() {
    Fly(_claimRacketBtn, _rectRacketIcon, _claimRacketBtn, 1.5f, 2.f, 0.8f, 0.3f, 9);
}

void UIHeader::DeducteRacket(int) {
    // Without a tournament button the particle effect is not started either.
    if (!_tournametRacketBtn) return;
    if (engine::ui::Node* effect = canvas_.root().Find("TournamentBtnParticle"))
        effect->active = true;
    // Four rackets fly towards the button, shrinking from 3 to 1; the scaling ends at 0.1 + 0.4
    // seconds, together with the 0.5 second move.
    Fly(_rectRacketIcon, *_tournametRacketBtn, *_tournametRacketBtn, 3.f, 1.f, 0.5f, 0.4f, 4);
}
