#pragma once
// The global game state: one instance for the whole process, created with the
// persistent game-data object at start-up and never destroyed; reached as
// GS::Inst. It is the hand-over point between scenes: a screen that leaves its
// scene writes flags and records here, and the screens of the next scene act
// on them when they are created and clear them (the flags are one-shot).
//
// Records are replaced by fresh ones, never cleared in place (a new match gets
// a new MatchData). Main thread only. Readers use the fields directly.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ActionResponseSlot.h"
#include "core/GameInfo.h"
#include "core/GameMode.h"
#include "core/HTHRequestInfo.h"
#include "core/MatchData.h"
#include "core/OppData.h"
#include "core/UIScreen.h"
#include "core/UserData.h"
#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine::ui {
class Node;
}

class GS : public engine::Object, public engine::Singleton<GS> {
  public:
    // Creates the state and reads the customisation choices from the
    // preference store. DEVICE_ID is the platform's unique device identifier
    // (engine::Device), or `deviceId` when given.
    GS();
    explicit GS(std::string deviceId);

    // ---- records and mode ------------------------------------------------
    MatchData curInningInfo;  // settings of the match being set up or played
    UserData userInfo;        // the signed-in player
    OppData OppInfo;          // the current opponent
    GameInfo gameInfo;        // summary of the current or last match
    GameMode gameMode = kNoGameMode;
    GameMode TempMode = kNoGameMode;  // sent as "flag" by the bet check; never assigned

    // ---- navigation ------------------------------------------------------
    std::string NextScene = "Menu";  // the scene the waiting scene loads next
    UIScreen PrevScreen = UIScreen::None;
    std::string PreviousWindow;  // lobby window to reopen after the profile or feedback
    int PrevMatch = 0;           // 1 while a match is set up and not yet closed

    // ---- lobby and hand-over flags (one-shot: the reader clears them) -----
    bool isCanTouchUI = true;         // lobby buttons accept taps
    float UIClickThresholdTime = 20;  // seconds before the loading indicator gives up
    bool isCanRejoin = false;
    bool isCanStartNewMatch = false;
    bool isTossSelPending = false;
    bool isReceivedNwError = false;
    engine::Json NwErrorInfo = engine::Json::object();
    bool isCanRePlay = false;
    bool isReceivedNotEnoughCoin = false;
    bool isCoinavailable = false;
    bool isAcceptReqFromPlaying = false;
    bool isResultDeclare = false;
    bool isBacktoLobby = false;
    bool isReplay = false;
    bool isAnotherFBLogin = false;
    bool isFBLoginFlow = false;
    bool _isHelp = false;  // the match scene runs the tutorial match

    // ---- tournament ------------------------------------------------------
    bool isTournament = false;
    bool is_rate_tournament = false;
    bool isFirstTUD = false;
    int TournamentRoundNumber = 0;
    bool is_replaytournament = false;
    bool isTournamentResult = false;

    // ---- match details ---------------------------------------------------
    int Gameset = 0;                                // games of the offline match being set up
    int nextserviceTimer = 0;                       // service count-down after a rejoin, in seconds
    engine::Json ResData = engine::Json::object();  // "HTHR" data received outside the match
    std::string offlineGameState;                   // file of the interrupted tutorial summary
    HTHRequestInfo HthChallange;
    HTHRequestInfo HthChallangePlaying;
    std::string FPRR_ID;
    std::string BFRR_ID;
    // The list cell waiting for the answer to its action, bound to the cell's
    // lifetime: a destroyed cell's answer is dropped.
    ActionResponseSlot CellActionHandler;

    // ---- economy and identity --------------------------------------------
    float MagicRacketValue = 0;  // coins per racket
    std::string ShareURL;
    int CoinCount = 0;
    std::int64_t CoinsCount = 0;
    std::string DEVICE_ID;
    // The social access token and permissions (LoginProcess fills them from the
    // secret store and the social sign-in) and the push token (nothing fills it).
    std::string AT, TOKEN, PER;

    // ---- customisation ---------------------------------------------------
    int table = 1;  // 1-based
    int bat = 1;    // 1-based
    std::string batcolor = "#d00a0c";
    int oppbat = 1;
    std::string oppbatcolor = "#d00a0c";
    int s_table = 0, s_bat = 0;  // choice being edited before it is saved
    std::string s_batcolor;
    // Racket shapes and materials by pattern (index = pattern - 1), named as
    // the scene's art knows them; assigned by the scene set-up.
    std::vector<std::string> racketMesh;
    std::vector<std::string> racketMaterial;
    std::vector<std::string> racketalphaMaterial;

    // ---- the available choices --------------------------------------------
    static constexpr int kTableChoices = 4;  // table models
    static constexpr int kBatChoices = 8;    // racket patterns
    static constexpr std::string_view kDefaultBatColor = "#d00a0c";
    // A table or racket pattern number from a preference or a message; out of
    // range gives choice 1 with a log line naming `from`.
    static int CheckedTable(int value, std::string_view from);
    static int CheckedBat(int value, std::string_view from);
    // An HTML colour text; one that does not parse gives "#d00a0c" (logged).
    static std::string CheckedBatColor(std::string_view value, std::string_view from);

    // ---- operations ------------------------------------------------------
    // Settings of a new match: the mode, the rally state's online flag, a fresh
    // MatchData with the games and the stake, PrevMatch 1, isBacktoLobby cleared. Games other than
    // 1, 3 or 5 become 1 and a stake below 0 (or not a number) becomes 0, logged.
    void StartNewMatch(GameMode mode, int Sets, float bet_coin);
    // The tutorial match: two games, stake 100, the local player serving.
    void startHelp();
    // PrevMatch and the preference "PrevMatch".
    void SetPrevMatch(int id);
    // NextScene = scene, then "Wait" is loaded at once (at the end of this
    // frame, through the scene manager); the waiting scene loads NextScene
    // (and stays when it is "Wait"). Without a scene manager only NextScene
    // is recorded, with a log line.
    void LoadNextScene(std::string_view scene);
    // The name of the active scene ("" before the first scene or without a
    // scene manager).
    std::string GetCurrentScene() const;
    // "tableID", "batID" and "batcolor" from table, bat and batcolor.
    void SaveTableORRacket();

    // Screens show (scale 1) and hide (scale 0) themselves with these. At once:
    void ScaleObj(engine::ui::Node& rect, engine::Vec3 scale);
    // Animated: 0.5 s after `wait` seconds, ease-out-exponential, on real time
    // (unaffected by the time scale). The latest request for a node wins: it
    // cancels a scale animation of the node still running, so a screen hidden
    // at once is not scaled up again by its opening animation.
    void ScaleObj(engine::ui::Node& obj, engine::Vec3 scale, float wait);
    static constexpr float kScaleSeconds = 0.5f;

    // An HTML colour text ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa") as a colour;
    // a text that does not parse gives opaque white, with a log line.
    static engine::Color HascodeToColor(std::string_view code);
    static std::optional<engine::Color> ParseHtmlColor(std::string_view code);
    // "#,##0": 1234567 -> "1,234,567", -1500 -> "-1,500", 0 -> "0".
    static std::string FormateCoins(std::int64_t coins);

  private:
    void ReadCustomisation();
    void CancelScaling(const engine::ui::Node& node);

    std::map<const engine::ui::Node*, engine::Tween> scaling_;
};
