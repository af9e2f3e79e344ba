#pragma once
// The rally state: one process-wide record, all static, read and written
// directly by the match, the in-match messages, the toss, the result screen
// and the rejoin and leave flows. Main thread only.
//
// Every member starts as false, 0, the zero vector or empty, except robot_speed
// (5). When members are reset:
//   match start (offline): scores, games and service_count to 0, game_stop false;
//   rally start: Game_start, First_Hit, receive_Firsthit true, bounce counters 0;
//   each hit: bounce counters 0, net_hit false, turn flips, First_Hit false;
//   point end: Game_start false, net_hit false; Out_player and who_out hold the
//   loser until the next point;
//   leaving a match: ResetGlobalVariable.
// Everything else keeps its value until overwritten; nothing is saved between runs.
//
// The data members are inline so that the lower layers (the loading indicator,
// the configuration) can read and set the flags they share with the match
// without linking the match library.

#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "core/Picture.h"
#include "engine/Math.h"
#include "match/RallyEnums.h"

class Constant {
  public:
    using Vec3 = engine::Vec3;

    // ---- who is to hit and who serves ----------------------------------
    static inline Turn turn = Turn::Player_turn;          // whose hit is next
    static inline Turn service_turn = Turn::Player_turn;  // who serves this rally
    static inline bool First_Hit = false;                 // the serve has not been struck yet
    static inline bool first_serve_success = false;       // the ball in flight is a serve
    static inline bool receive_Firsthit = false;          // the serve still gets its speed-up
    static inline bool able_to_service = false;           // the local player may strike
    static inline bool First_Service = false;             // online: we serve the next rally
    static inline bool Serviceside = false;               // online: we are the "side" player
    static inline bool Change_Service = false;        // online: service changes after this point
    static inline bool set_Completedservice = false;  // offline: we served first in this game
    static inline int service_count = 0;              // serves since the last change of service

    // ---- bounces and the point -----------------------------------------
    static inline int oSide_pitch_counter = 0;  // bounces on the local half since the last hit
    static inline int sSide_pitch_counter = 0;  // bounces on the opponent's half since then
    static inline bool net_hit = false;         // the net was touched since the last hit
    static inline Turn Out_player = Turn::Player_turn;  // loser of the point just decided
    static inline bool who_out = false;     // the local player lost the point just decided
    static inline bool Game_start = false;  // a rally is in progress
    static inline bool game_stop = false;   // the match is over
    static inline std::string timetext;     // online: the server's point text
    static inline int Set_Completed = 0;    // online: 1 when this point completed a game

    // ---- scores (offline; online the server's numbers go to GameInfo) ----
    static inline int player_score = 0;
    static inline int opp_score = 0;
    static inline int playerwin_set = 0;
    static inline int oppwin_set = 0;
    static inline int u_score = 0;  // final points of the last completed game
    static inline int o_score = 0;
    static inline bool win_loss = false;  // the local player won the match

    // ---- shot description ----------------------------------------------
    static inline int _shotType = 0;   // BallHitType of the last hit
    static inline int _shotangle = 0;  // BallAngle of the last hit
    static inline Vec3 SwipeDirection{};
    static inline bool Swipe_detect = false;
    static inline bool swing = false;
    static inline Vec3 swingVector{};
    static inline bool BallSwing = false;
    static inline bool Start_movement = false;
    static inline Vec3 BalltargetLocation{};
    static inline Vec3 ballVelocity{};
    static inline float _speed = 0;
    static inline Vec3 ball_pos{};

    // ---- online hit exchange -------------------------------------------
    static inline bool _isLive = false;
    static inline bool is_Robot = false;
    static inline bool _able_to_hit = false;
    static inline Vec3 Player_position{};
    static inline Vec3 liveballvelocity{};
    static inline float drag = 0;
    static inline bool hit = false;
    static inline bool OppNormalhit = false;
    static inline bool receiveBallSwing = false;
    static inline Vec3 current_pos{};
    static inline Vec3 opp_pos{};
    static inline bool time_start_stop = false;
    static inline bool reJoinBatMove = false;
    static inline bool re_Join = false;

    // ---- tutorial and difficulty ---------------------------------------
    static inline bool tutorialStart = false;
    static inline bool tutorialStopTimer = false;
    static inline int robot_speed = 5;

    // ---- kept here for other subsystems --------------------------------
    static inline Picture DefaultImage{};
    static inline Picture DefaultCountry{};
    static inline std::string DVCInfo;
    static inline std::string OSInfo;
    static inline bool P_Allow = false;
    static inline bool networkcondition = false;
    static inline bool Reconnect = false;
    static inline bool f_loginerror = false;
    static inline bool f_cancellogin = false;
    static inline bool isMoreGameShow = false;
    static inline bool isPSO = false;

    // Where pictures without "https" are fetched from; set by the configuration
    // when it learns the picture base address. Unset: no prefix.
    static inline std::function<std::string()> pictureBaseAddress;

    // Clears isPSO, win_loss and re_Join (leaving a match, the help match, a rejoin).
    static void ResetGlobalVariable();

    // The short display form of a player name: the first word cut to 9
    // characters, then " " + the second word's first character + ".", or just
    // "." with one word ("Alexandrina Smith" -> "Alexandri S.", "Bob" -> "Bob.").
    // Characters are code points: a cut never splits a UTF-8 sequence, and
    // malformed bytes come out as U+FFFD.
    static std::string FilterTxt(std::string_view name);

    // A picture address with "https" is used as it is, any other gets the
    // picture base address in front.
    static std::string CheckURLContain(std::string_view url);
    static std::string CheckURLContain(std::string_view url, std::string_view baseAddress);

    // "images/user_avatar/<n>.png" with n uniform in 1..19.
    static std::string GetRobotPicUrl();
    static std::string GetRobotPicUrl(std::mt19937& random);

    // Every member back to its initial value (a new process; tests).
    static void RestoreInitialValues();
};
