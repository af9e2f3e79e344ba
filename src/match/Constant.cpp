/*
 * Puts the shared static match state back: either three flags when a match is left, or the whole
 * record, the inherited members included.
 */
#include "match/Constant.h"

// Scores, turn and game_stop keep their values here.
void Constant::ResetGlobalVariable() {
    isPSO = false;
    win_loss = false;
    re_Join = false;
}

// Statics are initialised once per process, so a member added to the header needs its initial
// value repeated here, or it carries over from one test to the next.
void Constant::RestoreInitialValues() {
    SessionConstants::RestoreInitialValues();

    turn = Turn::Player_turn;
    service_turn = Turn::Player_turn;
    First_Hit = first_serve_success = receive_Firsthit = able_to_service = false;
    First_Service = Serviceside = Change_Service = set_Completedservice = false;
    service_count = 0;

    oSide_pitch_counter = sSide_pitch_counter = 0;
    net_hit = false;
    Out_player = Turn::Player_turn;
    who_out = Game_start = game_stop = false;
    timetext.clear();
    Set_Completed = 0;

    player_score = opp_score = playerwin_set = oppwin_set = u_score = o_score = 0;
    win_loss = false;

    _shotType = _shotangle = 0;
    SwipeDirection = swingVector = BalltargetLocation = ballVelocity = ball_pos = Vec3{};
    Swipe_detect = swing = BallSwing = Start_movement = false;
    _speed = 0;

    _able_to_hit = false;
    Player_position = liveballvelocity = current_pos = opp_pos = Vec3{};
    drag = 0;
    hit = OppNormalhit = receiveBallSwing = false;
    time_start_stop = re_Join = false;

    tutorialStart = tutorialStopTimer = false;
}
