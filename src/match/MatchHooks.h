#pragma once
// Where the match reaches the parts built around it: the score board and
// overlay, the result screen, the sound effects, the player's touch side and
// the in-match messages of an online match. Each is a small interface whose
// implementation sets the matching pointer when it is created and clears it
// when it is destroyed; an empty pointer means "not there" (headless runs,
// tests, offline play for the sender) and the match goes on without it.
// Main thread only.

#include <string>

#include "engine/Math.h"

// The score board and the overlay of the match scene.
class IMatchHud {
  public:
    virtual ~IMatchHud() = default;
    // The four numbers from GameInfo: points and games of both players.
    virtual void UpdateScore() = 0;
    virtual void UserOppNameDetail() = 0;
    virtual void UpdatePlayerProfileImage() = 0;
    virtual void UpdateOppProfileImage() = 0;
    virtual void Updateflag() = 0;
    // The back key during a match.
    virtual void OnOpenPauseScreen() = 0;
};

// The result screen's offline entry: the match has been decided on the phone
// (Constant::win_loss holds the outcome).
class IMatchResult {
  public:
    virtual ~IMatchResult() = default;
    virtual void OnCheckFinalStatus() = 0;
};

// Sound effects by number: 17 a stroke, 18 a bounce (table or floor).
class IMatchSound {
  public:
    virtual ~IMatchSound() = default;
    virtual void PlayEffect(int effect) = 0;
};

// The player's touch side (swipe input and the serve hint).
class IPlayerSide {
  public:
    virtual ~IPlayerSide() = default;
    // A new ball exists (Ball::Inst); the touch surface must not collide with it.
    virtual void avoidCollision() = 0;
    // Stops a running serve hint and hides its overlay.
    virtual void StopTutorials() = 0;
    // A local serve has been put into play: the serve-hint timer starts.
    virtual void Invoke_UpdateTutorialTimer() = 0;
};

// One stroke as reported to the server (field names of the wire record).
struct StrokeReport {
    enum class Kind {
        Plain,       // a rally stroke of the local player
        Serve,       // a serve: preceded by "FT", carries "FS", "target", "FSS"
        RobotReturn  // a computer player's stroke reported by this phone: "CLR", "target", "FSS"
    };
    Kind kind = Kind::Plain;
    bool hit = false;
    engine::Vec3 vel;  // the ball's velocity just after the stroke
    engine::Vec3 pos;  // the striker's racket
    engine::Vec3 rps;  // the ball's position at the stroke
    float spd = 0;
    float drag = 0;
    bool swing = false;
    engine::Vec3 target;  // Serve and RobotReturn only
    bool FSS = false;     // Serve and RobotReturn only
    std::string UID;      // the striker
    std::string OID;
};

// The in-match reports of an online match; never called offline.
class IMatchReporter {
  public:
    virtual ~IMatchReporter() = default;
    // "FT": a serve is being reported (sent just before its stroke).
    virtual void SendServeStart(const std::string& UID, const std::string& OID) = 0;
    // "CLR" with the stroke record.
    virtual void SendStroke(const StrokeReport& stroke) = 0;
    // "CLR" with "up" and "op": the rackets' rally start positions.
    virtual void SendStartPositions(engine::Vec3 up, engine::Vec3 op) = 0;
    // "LET" with the two ids.
    virtual void SendLet(const std::string& UID, const std::string& OID) = 0;
    // "SLR" with "data1" = {"text": text, "net": net}.
    virtual void SendPoint(const std::string& UID, const std::string& OID, const std::string& text,
                           bool net) = 0;
};

struct MatchHooks {
    static inline IMatchHud* hud = nullptr;
    static inline IMatchResult* result = nullptr;
    static inline IMatchSound* sound = nullptr;
    static inline IPlayerSide* player = nullptr;
    static inline IMatchReporter* reporter = nullptr;
    // The pause screen is open: touches on the court are ignored and the
    // back key does not open it again.
    static inline bool Pause_flag = false;

    static void PlayEffect(int effect) {
        if (sound) sound->PlayEffect(effect);
    }
    static void Clear() {
        hud = nullptr;
        result = nullptr;
        sound = nullptr;
        player = nullptr;
        reporter = nullptr;
        Pause_flag = false;
    }
};

// Sound effect numbers used by the match.
inline constexpr int kHitSound = 17;
inline constexpr int kBounceSound = 18;
