#pragma once
// A ball's flight as a person reads it off the screen: not from one frame to
// the next (the picture steps unevenly, one or two physics steps a frame) but
// from the arc it has drawn since it last changed course - its speed along it
// and how fast it falls. The game runs faster than real time after a stroke
// (its time scale), so the fall seen on screen is steeper than gravity's: the
// arc says how steep; a person who had only gravity in mind would misjudge
// every fast ball.

#include <cstddef>
#include <optional>
#include <vector>

namespace newplayer {

class SeenFlight {
  public:
    struct Reading {
        double px = 0, py = 0, pz = 0;  // where the ball is now, read off the arc
        double vx = 0, vy = 0, vz = 0;  // units a second of the player's time
        double fall = 0;                // its downward acceleration, the same
    };
    // The arc needs this many pictures since the last change of course.
    static constexpr std::size_t kFewest = 4;
    // Its fall is read once there are this many; until then the last one read.
    static constexpr std::size_t kFewestForFall = 7;
    static constexpr std::size_t kMost = 24;
    static constexpr double kGravity = 9.81;

    // A new ball (after a stroke): the arc starts again; the fall last read is kept.
    void Restart() {
        seen_.clear();
        turned_ = false;
    }
    // The ball as seen at `seconds` (the player's clock).
    void See(double seconds, double x, double y, double z);
    std::optional<Reading> Read() const;
    double fall() const { return fall_; }
    // The ball turned upwards since the restart (it bounced).
    bool turned() const { return turned_; }

  private:
    struct Seen {
        double t, x, y, z;
    };
    std::vector<Seen> seen_;
    mutable double fall_ = kGravity;
    bool turned_ = false;
};

}  // namespace newplayer
