#pragma once
// The controller of the match scene "TableTennis": sets the scene up for the
// match (table, rackets, arena), starts every rally (rackets placed, server
// chosen, ball made, the go-ahead waited for online), shows the centre texts,
// runs the online shot clock and hands over to the next rally after a point.
//
// Stages (setup_Game): Start once per match, then Update and Play for every
// rally. Per rally: ball made (frozen) -> waits -> Game_start -> strokes ->
// point end -> [online: the server's answer] -> texts -> ball destroyed ->
// next rally. Several routines may run at once (the first rally is set up
// while "GAME START" is still shown); they share state through Constant, GS
// and the members here. All on the main thread.
//
// Reached as PlayingScript::Inst; made by the match scene, which calls
// Start() once everything exists.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/graph/Node.h"
#include "match/Ball.h"
#include "match/MatchScene.h"
#include "match/ObjectMover.h"
#include "match/RallyEnums.h"

class GS;

class PlayingScript : public engine::Object, public engine::Singleton<PlayingScript> {
  public:
    static constexpr engine::Vec3 kLocalStart{7.5f, 2.1f, 0};
    static constexpr engine::Vec3 kOppStart{-7.5f, 2.1f, 0};
    static constexpr float kServeBallX = 5.5f;  // the ball waits this far out, at the server's end
    static constexpr float kBallSetUpWait = 1.5f;
    static constexpr float kRobotServeWait = 2.f;
    // Centre text: one more character every 0.04 s, held 0.6 s, then shrunk
    // over 0.3 s; a text stays at least 2 s.
    static constexpr float kCharacterDelay = 0.04f;
    static constexpr float kTextHold = 0.6f;
    static constexpr float kTextMinimum = 2.f;

    explicit PlayingScript(MatchScene& scene);
    ~PlayingScript() override;

    // ---- members -----------------------------------------------------------------
    engine::graph::Node* Current_user = nullptr;  // the local player's racket
    engine::graph::Node* Opp_user = nullptr;      // the opponent's racket
    bool ballfalldown = false;                    // the point has ended; a second end is ignored
    // Scales of the shot labels, by BallHitType (EARLY, GOOD, GREAT, LATE, MISS).
    std::array<float, 5> shottype{};
    SetUpGame setup_Game = SetUpGame::Start;
    std::string settext;  // "Set:-" and the number of games

    // The shot clock as the overlay shows it.
    struct ShotClock {
        bool TimerObj = false;  // the clock is shown
        float Filledimg1 = 0, Filledimg2 = 0;
        std::string time_txt;
        bool timeTextShown = false;
        bool waitTextShown = true;
        bool secondRingWhite = false;  // white: the opponent's clock; yellow: ours
    };
    ShotClock clock;
    bool running = false;  // the clock routine may go on

    // ---- start ---------------------------------------------------------------------
    // Scene start: an offline match begins at once; a rejoined online match
    // refreshes the board and sets up; any other online match waits for
    // PlayingStart from the head-to-head overview.
    void Start();
    void PlayingStart();

    // ---- rallies ---------------------------------------------------------------------
    void SetTheTurnOfService();
    void setPlayerPosition(engine::Vec3 user, engine::Vec3 opp);
    // The other phone's rally start positions ("up", "op" of a "CLR"), taken
    // into this phone's frame: its racket ("up") becomes our opponent's.
    void ApplyStartPositions(engine::Vec3 up, engine::Vec3 op);
    void Score(const std::string& text);
    // The server's answer to a reported point ("SLRR"), fields read in order.
    // Taken only while the rally's point is pending: a second answer for the
    // same rally, or one between two rallies, is dropped.
    void SLR_Response(const engine::Json& message);
    // The server accepted a let ("LETR"), under the same rule.
    void LET_Response();
    // The server's shot clock started ("TIME_START"). Once a decision has
    // been applied, a clock means the server has opened its next rally: a
    // decision that then comes while this phone is still between rallies
    // belongs to that rally and is kept until its ball exists.
    void OnRallyClock();
    // A rally's ball exists and the server has not decided its point yet.
    bool pointPending() const { return pointPending_; }

    // ---- centre text and labels -----------------------------------------------------
    engine::Routine ShowTheGameText(std::string text);
    void TextAnimate(bool on);
    void Declare_shotLabel();
    const std::vector<std::string>& shownTexts() const { return shownTexts_; }

    // ---- shot clock ------------------------------------------------------------------
    void StartTimerFillImg(float time, bool user);
    void StopTimer();

    // ---- the opponent's racket -------------------------------------------------------
    // Moves obj (the opponent's racket) towards end, held inside its lines,
    // at the speed chosen by |end - start|; replaces the racket's running move.
    engine::RoutineHandle MoveObject(engine::graph::Node& obj, engine::Vec3 startposition,
                                     engine::Vec3 endposition);
    ObjectMover& oppMover() { return *oppMover_; }

    // ---- appearance ------------------------------------------------------------------
    void SelectTable(int index);
    void SelectBatPattern(int index);
    void ChangeBatColor1(const std::string& color);

    // ---- the ball --------------------------------------------------------------------
    Ball* ball() { return ball_.get(); }
    void DestroyTheBall();
    MatchScene& scene() { return scene_; }
    int ralliesStarted() const { return ralliesStarted_; }

  private:
    void Dispatch();
    engine::Routine SetUp_Game();
    void ShowGameContent();
    engine::Routine SetTheBallAndstartGame();
    void SetTheBallsetUp();
    void InstatiateBallAtPosition(engine::Vec3 position);
    void SetVariable();
    void ResetVariable();
    engine::Routine GameStart();
    engine::Routine AnimateTextWithNextAnim(std::string text);
    engine::Routine ClockRoutine(float time);
    void OnFrame();
    void EndPendingPoint();
    // Keeps a decision for the next rally, or drops a repeat of the last one.
    void DeferOrDrop(const engine::Json& envelope);

    MatchScene& scene_;
    std::unique_ptr<Ball> ball_;
    std::unique_ptr<ObjectMover> oppMover_;
    engine::RoutineHandle text_anim_routine;
    engine::RoutineHandle clockRoutine_;
    engine::Tween textShrink_;
    std::vector<std::string> shownTexts_;
    int ralliesStarted_ = 0;
    bool pointPending_ = false;
    bool rallyOpened_ = false;  // a server clock since the last decision
    std::optional<engine::Json> deferred_;
};
