#pragma once
// The strip above every lobby screen (UIHeader::Inst): the player's picture,
// shortened name, friend count, coin and racket balances, the badges of
// unread inbox messages and notifications, and the row of navigation options
// that open the lobby screens. It shows the balances the server put into GS
// userInfo (integer text there, formatted "#,##0" here); offline it shows the
// offline profile (the preferences "frds", "coin", "racket", "name", balances
// stored as plain integers), or the first-run values. An online session never
// writes the offline profile. Names are shown escaped.
//
// Navigation options (OnButtonClick(id), bound to "UIHeader.OnButtonClick"
// with "0" to "8"): 0 "DashBoard", 1 "Inbox", 2 "Notification", 3 "Store",
// 4 "Buddies", 5 invite friends, 6 "Leaderboard", 7 "Setting", 8 own profile.
// A screen that the lobby does not have yet is refused with a log line, so
// the lobby never waits for a screen that will not answer.
//
// Subscribed to OnUpdateUserIcon and OnUpdateCoins while it is active.
//
// Nodes (below "Header"): "ProfilePic" (with an optional "Preloader"),
// "TxtName", "TxtFrndz", "TxtCoin", "TxtRacket", "CoinIcon", "RacketIcon",
// "ClaimRacketBtn", "HeaderOptions" (the options in order), "InboxBuzz" with
// "InboxBuzzCount", "NotifBuzz" with "NotifBuzzCount", "FBLoginAlertBox"; the
// tournament button is found by name ("TOURNAMENT") anywhere in the canvas.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Picture.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "services/IMGLoader.h"

namespace engine::ui {
class Canvas;
class Node;
}  // namespace engine::ui

class UIHeader : public engine::Object, public engine::Singleton<UIHeader> {
  public:
    static constexpr int kOptionCount = 9;
    static constexpr int kInviteOption = 5;
    static constexpr std::string_view kFirstName = "TL-1111";
    static constexpr std::string_view kFirstCoins = "10000";
    static constexpr std::string_view kFirstFriends = "0";
    static constexpr std::string_view kFirstRackets = "25";

    // `canvas` (the header's) gives the positions of flying rackets, copies of
    // `racketPrefab` (none: no flying rackets); both outlive the header.
    UIHeader(engine::ui::Node& header, engine::ui::Canvas& canvas,
             const engine::ui::Node* racketPrefab = nullptr);
    ~UIHeader() override;

    engine::ui::Node& root;
    engine::ui::Node &TxtFrndz, &TxtCoin, &TxtRacket, &TxtName, &InboxBuzzCount, &NotifBuzzCount;
    engine::ui::Node &InboxBuzz, &NotifBuzz, &FBLoginAlertBox;
    engine::ui::Node &_rectCoinIcon, &_rectRacketIcon, &_claimRacketBtn;
    engine::ui::Node* _tournametRacketBtn = nullptr;
    std::vector<engine::ui::Node*> HeaderOptions;
    engine::Color OptionSelected{1, 0.82f, 0.25f, 1};
    engine::Color OptionNormal{0.11f, 0.25f, 0.45f, 1};
    std::unique_ptr<IMGLoader> loader;
    int lastOptID = 0;

    void SetData();
    void SetOfflineData();
    void SetProfilePic();
    void SetProfilePic(const Picture& sprite);
    void UpdateCoins(const std::string& text);
    void UpdateRackets();
    void OnButtonClick(int id);
    void HighLightOption(int id);
    void SetInboxBuzz();
    void SetNotificationBuzz();
    void ClaimRacketAdded();
    void DeducteRacket(int count);
    void OnFBLoginClicked(const std::string& arg);
    // The lobby again, with the social network's login next (the socket closes).
    void OnReConnectWithFB();
    // Back from customisation: the profile screen comes back when it was the way in.
    void LoadPreviousScreen();
    // Offline only: the four texts shown now as the offline profile ("frds",
    // "coin", "racket", "name"), the balances without their separators.
    void SaveTheProfiledata();
    // The player's name as the header shows it (markup escaped).
    void ShowName(const std::string& name);
    void SetActive(bool active);
    bool active() const;
    // The option highlighted now (-1: none).
    int highlighted() const { return highlighted_; }

    // What the header asks of the rest of the game (the lobby sets these).
    struct Hooks {
        std::function<bool(std::string_view screenName)> hasScreen;
        std::function<void()> openOwnProfile;     // the profile screen (option 8)
        std::function<void()> emptyBetList;       // online: the bet list (option taps)
        std::function<void(int)> setBuddiesList;  // Buddies.ListIndex
        std::function<void()> showMissingPermission;
        // unset: LoginProcess's session is "FB" / the socket session's social reconnect
        std::function<bool()> socialSession;     // the login is the social network's
        std::function<void()> reconnectSocial;   // LoginProcess LastCallFB, socket closed
        std::function<void()> showProfileAgain;  // ProfileScreen.SetAway(false)
    };
    static inline Hooks hooks;

  private:
    void Subscribe();
    void ShowTexts(const std::string& friends, const std::string& coins, const std::string& rackets,
                   const std::string& name);
    void Fly(const engine::ui::Node& from, const engine::ui::Node& to, engine::ui::Node& parent,
             float startScale, float endScale, float moveSeconds, float scaleSeconds, int count);
    bool Online() const;

    engine::ui::Canvas& canvas_;
    const engine::ui::Node* racketPrefab_ = nullptr;
    int highlighted_ = -1;
};
