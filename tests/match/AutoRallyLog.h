#pragma once
// Records every rally of a match as it starts: who serves, the points of the
// game and the games won so far; and the match's final numbers. From two
// rallies in a row the point between them can be read: a let leaves the
// score as it was, a point adds one to one side, a game's end puts a game on
// one side and the points back to 0:0.

#include <vector>

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "match/Constant.h"

namespace auto_test {

struct RallyStart {
    Turn server = Turn::Player_turn;
    int u = 0, o = 0;            // points of the game, local : opponent
    int uGames = 0, oGames = 0;  // games won
};

struct MatchEnd {
    int uGames = 0, oGames = 0;
    int u = 0, o = 0;  // the last game's final points
    bool win_loss = false;
};

class AutoRallyLog : public engine::Object {
  public:
    AutoRallyLog() {
        engine::OnUpdate(*this, [this] { Watch(); });
    }

    std::vector<RallyStart> rallies;
    MatchEnd end;
    bool ended = false;

    // Looks at the rally state now (every update; the test calls it once more
    // after its last frame).
    void Watch() {
        if (ended) return;
        if (Constant::game_stop) {
            ended = true;
            end = {Constant::playerwin_set, Constant::oppwin_set, Constant::u_score,
                   Constant::o_score, Constant::win_loss};
            return;
        }
        if (Constant::Game_start && !running_)
            rallies.push_back({Constant::service_turn, Constant::player_score, Constant::opp_score,
                               Constant::playerwin_set, Constant::oppwin_set});
        running_ = Constant::Game_start;
    }

  private:
    bool running_ = false;
};

}  // namespace auto_test
