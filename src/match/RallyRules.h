#pragma once
// The rules of one rally, as pure decisions over the rally state (Constant):
// counting bounces, whether the player to hit may strike the ball, and when a
// ball in flight or on the floor ends the point and against whom. The ball
// calls them every physics step and on every collision; it plays the sounds
// and changes velocities itself, the rules only decide.
//
// Within one physics step the order is: the ball's hit test (AbletoHit), then
// the in-flight rules, then the collisions of that step (bounces, floor).

#include <span>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "match/RallyEnums.h"

namespace rally {

// Scene objects the rules recognise, by exact name.
inline constexpr std::string_view kTableName = "Plane";
inline constexpr std::string_view kNetName = "net";
inline constexpr std::string_view kFloorName = "TennisCourt";

enum class Contact { Table, Net, Floor, Other };
Contact ContactOf(std::string_view colliderName);

// How a point ended: "OUT" or "LET" (None: the rally goes on).
enum class PointCall { None, OUT, LET };
const char* PointText(PointCall call);  // "OUT", "LET" or ""

struct PointDecision {
    PointCall call = PointCall::None;
    Turn Out_player = Turn::Player_turn;  // the player who loses the point (meaningless for None)

    bool decided() const { return call != PointCall::None; }
    std::string text() const { return PointText(call); }
    bool operator==(const PointDecision&) const = default;
};

// What the point rules look at. o and s are the bounces on the local and on
// the opponent's half since the last hit; turn is who is to hit next, so the
// other player struck the ball last.
struct BallState {
    Turn turn = Turn::Player_turn;
    bool serve = false;    // first_serve_success: the ball in flight is a serve
    bool net_hit = false;  // the ball touched the net since it was struck
    int o = 0;
    int s = 0;

    static BallState FromConstant();
};

// ---- 1. counting bounces ----------------------------------------------------
// A contact with the table counts each contact point: x > 0 is a bounce on the
// local half, x < 0 on the opponent's half, x = 0 (or not a number) nothing.
// Returns how many bounces were counted.
int CountBounce(std::span<const engine::Vec3> contactPoints);
// A contact with the net: net_hit is set (and logged).
void CountNetContact();
// Both counters to 0 (every hit and every rally start).
void ClearBounces();

// ---- 2. may the player to hit strike the ball? ------------------------------
// Asked every step the ball is within the hitter's reach. The serve out of the
// hand may always be struck; a serve in flight must have bounced once on each
// half; a rally ball exactly once on the receiver's half and never on the
// hitter's own. An opponent's stroke reported over the network is always
// accepted. The serve flag is cleared only when the answer is yes, so an early
// swing at a serve that has not bounced yet changes nothing.
bool HitAllowed(Turn turn, bool firstHit, bool serve, int o, int s, bool oppNormalHit);
bool AbletoHit();

// ---- 3. the point decided while the ball is in flight -----------------------
PointDecision DecideInFlight(const BallState& ball);

// The serve is sped up once, after its first bounce on the striker's own half.
bool ServeSpeedUpDue(Turn turn, bool receiveFirstHit, int o, int s);
inline constexpr float kServeSpeedUp = 1.7f;
// A serve that touched the net is slowed to this speed every step.
inline constexpr float kNetServeSpeed = 3.0f;

struct InFlightStep {
    bool speedUpServe = false;  // velocity becomes kServeSpeedUp x ballVelocity
    bool slowNetServe = false;  // velocity becomes kNetServeSpeed x its own direction
    PointDecision point;

    // The ball's velocity after this step's changes, from its current one.
    engine::Vec3 Velocity(engine::Vec3 current, engine::Vec3 ballVelocityAtHit) const;
};
// Runs rule 3 on the rally state: clears receive_Firsthit when the speed-up is
// due and sets Out_player when the point is decided.
InFlightStep ApplyInFlightRules();

// ---- 4. the point decided by the floor --------------------------------------
// Always "OUT", never "LET".
PointDecision DecideOnFloor(const BallState& ball);
// Runs rule 4 on the rally state and sets Out_player.
PointDecision ApplyFloorRule();

// ---- 5. the ball that stays on the net --------------------------------------
// A ball lying on top of the net (or caught on it) would never bounce again:
// once it has stood still on the net for kNetRestSeconds, or touched it
// without a break for kNetStaySeconds, it is a dead ball, decided as rule 4
// decides a ball on the floor (always "OUT"): a ball that never reached the
// receiver's half as it had to loses the striker the point, as a ball that
// falls short does; a good ball the receiver left loses the receiver the point.
inline constexpr float kNetRestSeconds = 0.25f;
inline constexpr float kNetStaySeconds = 1.0f;
inline constexpr float kNetRestSpeed = 0.5f;  // slower than this on the net is standing still

// How long the ball has been on the net; fed every physics step.
struct NetWatch {
    float touching = 0;  // seconds in contact with the net without a break
    float resting = 0;   // of those, seconds slower than kNetRestSpeed

    // One step of `dt` seconds: true once the ball is dead on the net.
    bool Step(bool onNet, float speed, float dt);
    void Clear() { touching = resting = 0; }
};

PointDecision DecideOnNet(const BallState& ball);
// Runs rule 5 on the rally state and sets Out_player.
PointDecision ApplyNetRule();

// ---- a new match ------------------------------------------------------------
// Every rally flag back to "no rally": the match not over, nothing in play,
// nothing armed, no bounce or net contact counted. A match's first point
// starts from here whatever the last match (or its last rally) left behind.
void ResetRallyFlags();

}  // namespace rally
