#pragma once
// The score board of the match scene (names, pictures, flags, points and
// games of both players), the tournament win panel and the tournament round
// timer panel. Reached as ScoreDetail::Inst while the match scene lives.
//
// Nodes, found by name below the root given to the constructor (a missing
// one is a LayoutError): "ScoreBoard" with "player_name", "Opp_name",
// "player_score", "opp_score", "player_set", "opp_set", "UserProfileImage",
// "OppProfileImage", "UserCountryflag", "OppCountryflag", "userscoreprofile",
// "Userserve", "Oppserve"; "TournamentScrn" with "T_UserName", "T_OppName",
// "T_userProfile", "T_oppProfile", "T_userflag", "T_oppflag", "T_coins_add",
// "Tournament_win_particle"; "T_tournament_obj" with "T_tournament_time".
// Handler: "ScoreDetail.OnTournamentBtnClicks" ("home", "tournament", "share").

#include <memory>
#include <string>

#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/ui/Node.h"
#include "services/IMGLoader.h"

class ScoreDetail : public engine::Object, public engine::Singleton<ScoreDetail> {
  public:
    static constexpr const char* kRobotName = "Te-7878";
    static constexpr float kWinAnimDelay = 2.f;
    static constexpr const char* kShareText =
        "Join me on Most Popular & Traditional Tennis in Multiplayer Mode and compete with your "
        "friends and real players from all around the World!";

    // The board at full scale, both serve markers hidden, the round timer
    // panel and the win panel at scale 0, the particles hidden.
    explicit ScoreDetail(engine::ui::Node& root);
    ~ScoreDetail() override;

    // ---- score board ----------------------------------------------------------
    engine::ui::Node &player_name, &Opp_name, &player_score, &opp_score, &player_set, &opp_set;
    // Picture loaders of the two pictures and flags.
    std::unique_ptr<IMGLoader> UserProfileImage, OppProfileImage, UserCountryflag, OppCountryflag;
    engine::ui::Node& userscoreprofile;
    engine::ui::Node &Userserve, &Oppserve;
    engine::ui::Node& _score_board;
    // ---- tournament win panel ---------------------------------------------------
    engine::ui::Node &TournamentScrn, &T_UserName, &T_OppName;
    std::unique_ptr<IMGLoader> T_userProfile, T_oppProfile, T_userflag, T_oppflag;
    engine::ui::Node &T_coins_add, &Tournament_win_particle;
    engine::ui::Node &T_tournament_obj, &T_tournament_time;
    bool isResultDeclare = false;

    // Points and games of both players from GS::gameInfo.
    void UpdateScore();
    // "You" and the opponent's name; offline a nameless robot becomes "Te-7878".
    void UserOppNameDetail();
    void UpdatePlayerProfileImage();
    void UpdateOppProfileImage();
    void Updateflag();

    // The tournament final is won: the panel with both players and the prize
    // from an "HTHR" data object. A missing field stops the filling there.
    void SetTournamentData(const engine::Json& data);
    void ShowWinAnim();
    void OnTournamentBtnClicks(const std::string& arg);

  private:
    static void SetText(engine::ui::Node& node, const std::string& value);
    bool FillPlayer(const engine::Json& data, const char* key, engine::ui::Node& name,
                    IMGLoader& picture, IMGLoader& flag);
};
