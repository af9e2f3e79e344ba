#pragma once
// The game itself (app::Game, as `tabletennis --quick-match GAMES` runs it)
// driven frame by frame on a manual clock of 1/60 s: splash, loading and the
// lobby open as they do for a player, then the quick match's "TableTennis"
// scene with its score board, canvas and screens, played on the local side by
// the built-in player the benchmark chose. The robot is the game's own, seeded
// by the game's seed, so a seed and a player replay the same match exactly.
//
// One at a time per process (the game's services are process-wide).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/FrontEnd.h"
#include "app/Game.h"
#include "match/AutoPlayer.h"

namespace bench {

class GameMatch {
  public:
    static constexpr float kFrame = 1.f / 60.f;

    struct Setup {
        int games = 3;
        std::uint64_t seed = 1;        // the game's seed (the robot, the toss, the serves)
        AutoPlayer::Options player{};  // the local side's built-in player
        bool windowed = false;         // draw in a window (needs a display)
    };

    // Starts the game; error() says why when it could not (no window).
    explicit GameMatch(const Setup& setup);
    ~GameMatch();

    const std::string& error() const { return error_; }
    app::Game& game() { return *game_; }

    // Frames until the match scene has opened, at most `seconds` of play.
    bool RunUntilMatch(float seconds = 120);
    // One frame of the match: 1/60 s of play and, in a window, its drawing.
    void Frame();
    // The result screen shows who won.
    bool resultShown() const;

    // Play seconds since the match scene opened: unscaled (the frames' 1/60 s
    // each) and as the match's clock ran them (time scale applied).
    double playSeconds() const;
    double gameSeconds() const;
    std::int64_t frames() const;
    // Points decided (each finished game adds its final score) and strokes of
    // both sides (the stroke sound, played once per racket hit).
    int pointsPlayed() const;
    int strokes() const;
    const AutoPlayer* player() const { return player_; }

  private:
    void Watch();

    Setup setup_;
    std::filesystem::path dataDir_;
    std::string error_;
    std::unique_ptr<app::Game> game_;
    AutoPlayer* player_ = nullptr;
    bool inMatch_ = false;
    double playStart_ = 0, gameStart_ = 0;
    std::int64_t frameStart_ = 0;
    int hitsStart_ = 0;
    int gamesSeen_ = 0, points_ = 0;
};

}  // namespace bench
