/*
 * Fills the match's score board with names, scores, pictures and flags, and runs the screen shown
 * after a tournament win. The constructor binds the layout's nodes and hides the tournament parts;
 * the update methods then copy the current state of GS and Constant into the nodes whenever they
 * are called. SetTournamentData opens the win screen from a JSON result and schedules ShowWinAnim,
 * and the screen's buttons come back through OnTournamentBtnClicks.
 */
#include "match/ScoreDetail.h"

#include "core/GS.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/services/Preferences.h"
#include "engine/services/Share.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/RichText.h"
#include "match/Constant.h"
#include "match/HUDLinks.h"
#include "match/PlayingScript.h"
#include "services/Avatars.h"
#include "services/Flags.h"

namespace {

// Without a GS this answers false, so callers fall back to the offline display.
bool OnlineMatch() {
    return GS::Inst && GS::Inst->gameMode == GameMode::Online;
}

void SetScale(engine::ui::Node& node, float s) {
    node.localScale = {s, s, s};
}

std::unique_ptr<IMGLoader> Loader(engine::ui::Node& root, std::string_view name) {
    return std::make_unique<IMGLoader>(root.Require(name));
}

// A slot without an icon node is left alone. An image that is already there keeps its other
// settings, and only its sprite changes.
void ShowSprite(IMGLoader& slot, const std::string& sprite) {
    engine::ui::Node* icon = slot.icon();
    if (!icon) return;
    if (!icon->image) icon->image.emplace();
    icon->image->sprite = sprite;
}

}  // namespace

// Nodes are looked up by name once, here, so renaming one in the layout means changing the string
// in this list too.
ScoreDetail::ScoreDetail(engine::ui::Node& root)
    : player_name(root.Require("player_name")),
      Opp_name(root.Require("Opp_name")),
      player_score(root.Require("player_score")),
      opp_score(root.Require("opp_score")),
      player_set(root.Require("player_set")),
      opp_set(root.Require("opp_set")),
      UserProfileImage(Loader(root, "UserProfileImage")),
      OppProfileImage(Loader(root, "OppProfileImage")),
      UserCountryflag(Loader(root, "UserCountryflag")),
      OppCountryflag(Loader(root, "OppCountryflag")),
      userscoreprofile(root.Require("userscoreprofile")),
      Userserve(root.Require("Userserve")),
      Oppserve(root.Require("Oppserve")),
      _score_board(root.Require("ScoreBoard")),
      TournamentScrn(root.Require("TournamentScrn")),
      T_UserName(root.Require("T_UserName")),
      T_OppName(root.Require("T_OppName")),
      T_userProfile(Loader(root, "T_userProfile")),
      T_oppProfile(Loader(root, "T_oppProfile")),
      T_userflag(Loader(root, "T_userflag")),
      T_oppflag(Loader(root, "T_oppflag")),
      T_coins_add(root.Require("T_coins_add")),
      Tournament_win_particle(root.Require("Tournament_win_particle")),
      T_tournament_obj(root.Require("T_tournament_obj")),
      T_tournament_time(root.Require("T_tournament_time")) {
    SetScale(_score_board, 1);
    Userserve.SetActive(false);
    Oppserve.SetActive(false);
    SetScale(T_tournament_obj, 0);
    // Hidden by scale, not by SetActive, so SetTournamentData shows the screen by setting the
    // scale back to 1.
    SetScale(TournamentScrn, 0);
    Tournament_win_particle.SetActive(false);
    // The name must match the one the layout's buttons use; the button's argument reaches
    // OnTournamentBtnClicks unchanged.
    engine::ui::Handlers::Register(*this, "ScoreDetail.OnTournamentBtnClicks",
                                   [this](const std::string& arg) { OnTournamentBtnClicks(arg); });
}

ScoreDetail::~ScoreDetail() = default;

// The value is stored as given, so names that come from outside are escaped by the caller before
// they get here.
void ScoreDetail::SetText(engine::ui::Node& node, const std::string& value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}

// The numbers come from GS::gameInfo, not from the score counters in Constant, so a change made
// only to those does not show here.
void ScoreDetail::UpdateScore() {
    if (!GS::Inst) return;
    const GameInfo& info = GS::Inst->gameInfo;
    SetText(player_score, std::to_string(info.UserScore));
    SetText(opp_score, std::to_string(info.OppScore));
    SetText(player_set, std::to_string(info.UserFinalPoint));
    SetText(opp_set, std::to_string(info.OppFinalPoint));
}

void ScoreDetail::UserOppNameDetail() {
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    if (PlayingScript::Inst) PlayingScript::Inst->clock.TimerObj = OnlineMatch();
    SetText(player_name, "You");
    // The robot's name is written back into OppInfo, so later readers of GS see it too. An online
    // opponent with an empty name keeps it empty.
    if (!OnlineMatch() && gs.OppInfo.Name.empty()) gs.OppInfo.Name = kRobotName;
    // Only the label gets the escaped form; OppInfo keeps the plain name.
    SetText(Opp_name, engine::ui::EscapeRichText(gs.OppInfo.Name));
}

void ScoreDetail::UpdatePlayerProfileImage() {
    if (!GS::Inst) return;
    if (!userscoreprofile.image) userscoreprofile.image.emplace();
    // The avatar every screen shows; a picture of the player's own is fetched.
    const Picture mine = avatars::Player();
    userscoreprofile.image->sprite = avatars::SpriteFor(mine);
    // The avatar goes in first, so the slot has a picture even when there is nothing to fetch
    // below.
    UserProfileImage->LoadIMG(mine);
    const std::string& url = GS::Inst->userInfo.PicUrl;
    const bool offlineForm = HUDLinks::Online() || !OnlineMatch();
    // An address that FromAddress maps to an avatar needs no fetch.
    if (!url.empty() && avatars::FromAddress(url).empty())
        HUDLinks::ShowPicture(*UserProfileImage, url, offlineForm);
}

// An online opponent without a picture address falls through to the robot picture, as an offline
// one does.
void ScoreDetail::UpdateOppProfileImage() {
    if (OnlineMatch() && GS::Inst && !GS::Inst->OppInfo.PicUrl.empty()) {
        HUDLinks::ShowPicture(*OppProfileImage, GS::Inst->OppInfo.PicUrl, false);
        return;
    }
    // A match that skipped the toss (the practice or a quick start) has no
    // robot picture yet: it gets one that does not look like the player's.
    if (Constant::DefaultImage.isDefault()) Constant::DefaultImage = avatars::DrawRobot();
    HUDLinks::ShowPicture(*OppProfileImage, Constant::DefaultImage);
}

// The robot's flag is chosen from Constant::DefaultImage as it stands now. UpdateOppProfileImage
// may draw that picture, so it has to run first if flag and picture are to go together.
void ScoreDetail::Updateflag() {
    ShowSprite(*UserCountryflag, flags::PlayerSprite());
    const bool online = OnlineMatch() && GS::Inst;
    ShowSprite(*OppCountryflag, online ? flags::Sprite(GS::Inst->OppInfo.Country_flag)
                                       : flags::RobotSprite(Constant::DefaultImage));
}

// Reads un, pp and cc in that order and shows each one as soon as it is read. A result without cc
// therefore returns false with the new name and picture already on screen, but the old flag.
bool ScoreDetail::FillPlayer(const engine::Json& data, const char* key, engine::ui::Node& name,
                             IMGLoader& picture, IMGLoader& flag) {
    engine::json::FieldReader top(data, "tournament win");
    engine::Json player;
    if (!top.GetJson(key, player)) return false;
    engine::json::FieldReader r(player, std::string("tournament win ") + key);
    std::string un, pp, cc;
    if (!r.Get("un", un)) return false;
    SetText(name, engine::ui::EscapeRichText(un));
    if (!r.Get("pp", pp)) return false;
    HUDLinks::ShowPicture(picture, pp, false);
    if (!r.Get("cc", cc)) return false;
    ShowSprite(flag, flags::Sprite(cc));
    return true;
}

void ScoreDetail::SetTournamentData(const engine::Json& data) {
    HUDLinks::StopMusic();
    HUDLinks::StopEffects();
    // Shown before the result is checked, so a malformed result still opens the screen with its
    // buttons.
    SetScale(TournamentScrn, 1);
    if (!data.is_object()) {
        engine::log::Warning("tournament win: the result is not an object");
        return;
    }
    // Any field that fails to read ends the method here or below: the coins, the particles and the
    // ad are then skipped, and isTournament stays set until the home or tournament button clears
    // it.
    if (!FillPlayer(data, "userInfo", T_UserName, *T_userProfile, *T_userflag)) return;
    if (!FillPlayer(data, "compInfo", T_OppName, *T_oppProfile, *T_oppflag)) return;
    engine::json::FieldReader r(data, "tournament win");
    std::string coins;
    if (!r.Get("coins", coins)) return;
    SetText(T_coins_add, coins);
    if (GS::Inst) GS::Inst->isTournament = false;
    Tournament_win_particle.SetActive(true);
    HUDLinks::Ad();
    // The particles are already running by now; the delayed call only restarts them, so without a
    // Runtime they simply play once. The delay counts real time, not game time.
    if (engine::Runtime::Inst)
        engine::Invoke(
            *this, "ShowWinAnim", kWinAnimDelay, [this] { ShowWinAnim(); }, engine::TimeKind::Real);
}

void ScoreDetail::ShowWinAnim() {
    // The particles play again from the start.
    Tournament_win_particle.SetActive(false);
    Tournament_win_particle.SetActive(true);
}

// An argument other than the three below does nothing.
void ScoreDetail::OnTournamentBtnClicks(const std::string& arg) {
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    if (arg == "home") {
        gs.isTournament = false;
        gs.LoadNextScene("Menu");
    } else if (arg == "tournament") {
        // The saved rounds are removed so that the replay does not find the finished tournament's.
        // Without preferences the replay still goes ahead.
        if (engine::Preferences* prefs = engine::Preferences::Current()) {
            prefs->DeleteKey("round1");
            prefs->DeleteKey("round2");
            prefs->Save();
        }
        // Both flags are set before the scene change is requested, so the Menu scene finds them in
        // place.
        gs.is_replaytournament = true;
        gs.isTournament = false;
        gs.LoadNextScene("Menu");
    } else if (arg == "share") {
        // Sharing leaves the win screen open and the flags untouched; the message is the fixed
        // text with ShareURL on a line of its own.
        engine::Share::ShareText("", std::string(kShareText) + "\n" + gs.ShareURL);
    }
}
