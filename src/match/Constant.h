#pragma once
// The rally state: one process-wide record, all static, read and written
// directly by the match, the in-match messages, the toss, the result screen
// and the rejoin and leave flows. Main thread only.
//
// Every member starts as false, 0, the zero vector or empty (robot_speed, 5,
// comes from SessionConstants, where the configuration sets it). When members
// are reset:
//   match start (offline): scores, games and service_count to 0, game_stop false;
//   rally start: Game_start, First_Hit, receive_Firsthit true, bounce counters 0;
//   each hit: bounce counters 0, net_hit false, turn flips, First_Hit false;
//   point end: Game_start false, net_hit false; Out_player and who_out hold the
//   loser until the next point;
//   leaving a match: ResetGlobalVariable.
// Everything else keeps its value until overwritten; nothing is saved between runs.
//
// What the lower layers share with the match (the kind of match, the rejoin
// and connection flags, the default pictures, the name and picture address
// helpers) is in core/SessionConstants.h; Constant derives from it, so the
// match reads those members as Constant::_isLive, Constant::DefaultImage, ...

#include <string>

#include "core/SessionConstants.h"
#include "engine/Math.h"
#include "match/RallyEnums.h"

class Constant : public SessionConstants {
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

    // ---- online hit exchange (_isLive, is_Robot, reJoinBatMove: SessionConstants) --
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
    static inline bool re_Join = false;

    // ---- tutorial and difficulty ---------------------------------------
    static inline bool tutorialStart = false;
    static inline bool tutorialStopTimer = false;

    // Clears isPSO, win_loss and re_Join (leaving a match, starting the help match).
    static void ResetGlobalVariable();

    // Every member back to its initial value, those of SessionConstants too
    // (a new process; tests).
    static void RestoreInitialValues();
};
