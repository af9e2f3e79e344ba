#pragma once
// The trial's scorekeeper: it reads the game's `state` each frame (all of it,
// as a referee would, not what the player acts on) and keeps the figures of a
// new player's first match: how many of its first ten serves were legal, the
// longest rally of the first minute, and when the first rally of ten strokes
// came.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "NewPlayer.h"

namespace newplayer {

// What a player sees of a `state` answer (the view's points and the serve).
Sight SightOf(const nlohmann::json& state);

class Trial {
  public:
    static constexpr int kServes = 10;
    static constexpr int kLongRally = 10;
    static constexpr double kFirstMinute = 60;

    // One frame's state; `matchSeconds` is game time since the match opened.
    void Observe(const nlohmann::json& state, double matchSeconds);

    int serves() const { return serves_; }  // of the first ten
    int legalServes() const { return legal_; }
    int longestFirstMinute() const { return longestFirstMinute_; }
    std::optional<double> firstLongRallyAt() const { return firstLongRally_; }
    // Once the tenth serve's point has been decided, the first minute is
    // over and a long rally has come.
    bool done(double matchSeconds) const {
        return serves_ >= kServes && !playerServed_ && matchSeconds >= kFirstMinute &&
               firstLongRally_;
    }
    // "seed N: ..." and the machine-readable "figures ..." line.
    std::string Report(int seed) const;

  private:
    void EndPoint(bool playerWon);

    bool have_ = false;
    bool lastStart_ = false, lastPlayerTurn_ = false, lastFirstHit_ = false;
    int lastPlayer_ = 0, lastOpp_ = 0, lastGames_ = 0, lastPlayerGames_ = 0;
    int strokes_ = 0;                   // in the point being played
    bool playerServed_ = false;         // the point began with one of the first serves
    bool opponentStruckAfter_ = false;  // and the opponent then struck
    int serves_ = 0, legal_ = 0;
    int longestFirstMinute_ = 0;
    std::optional<double> firstLongRally_;
};

}  // namespace newplayer
