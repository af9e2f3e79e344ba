#pragma once
// Where to put the pointer to have the racket at a point of the table: learnt,
// as a player learns it, from where the racket went when the pointer was at a
// given screen point. The racket moves on a plane and the screen is a
// perspective view of it, so the map is a plane-to-plane projection
// (homography); it is fitted by least squares to the pairs seen so far.

#include <array>
#include <optional>
#include <vector>

namespace newplayer {

struct Point2 {
    double x = 0, y = 0;
};

class HandEye {
  public:
    // The racket stood at `table` (its x and z) while the pointer was at
    // `pointer` (screen, the automation's reference space).
    void Learn(Point2 table, Point2 pointer);
    // Fits the map to every pair learnt; false while fewer than four pairs
    // in general position are known.
    bool Fit();
    bool ready() const { return fitted_.has_value(); }
    // The pointer point that puts the racket at `table` (the map fitted last).
    std::optional<Point2> PointerFor(Point2 table) const;
    std::size_t pairs() const { return pairs_.size(); }

  private:
    std::vector<std::pair<Point2, Point2>> pairs_;
    // u = (h0 x + h1 z + h2) / (h6 x + h7 z + 1), v = (h3 x + h4 z + h5) / (...)
    std::optional<std::array<double, 8>> fitted_;
};

}  // namespace newplayer
