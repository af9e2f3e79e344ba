/*
 * Turns timed sightings of the ball into a position, a velocity and a fall by least squares. See
 * gathers the pictures of the current arc and begins a new one when a falling ball rises. Read
 * fits straight lines to x and z, and a parabola to y for the fall. The last accepted fall
 * outlives its arc, so a short new arc can be read before it shows a fall of its own.
 */
#include "SeenFlight.h"

#include <algorithm>
#include <cmath>

namespace newplayer {

namespace {
// A fall read outside these is a misreading (a bounce inside the window).
constexpr double kLeastFall = 4, kMostFall = 80;

// Least squares of v against t, of degree 1 or 2 about t0: the coefficients.
struct Fit {
    double c0 = 0, c1 = 0, c2 = 0;
};
template <typename Get>
Fit FitLine(const std::vector<double>& t, Get get, bool quadratic) {
    const std::size_t n = t.size();
    // Normal equations for 1, t, t^2.
    double s[5] = {0, 0, 0, 0, 0}, r[3] = {0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        double p = 1;
        for (int k = 0; k < 5; ++k) {
            s[k] += p;
            if (k < 3) r[k] += p * get(i);
            p *= t[i];
        }
    }
    Fit f;
    if (!quadratic) {
        const double det = s[0] * s[2] - s[1] * s[1];
        // Times that hardly differ give no slope. Read tests the same determinant and gives up, so
        // these zeros are not handed out as a reading.
        if (std::fabs(det) < 1e-12) return f;
        f.c1 = (s[0] * r[1] - s[1] * r[0]) / det;
        f.c0 = (r[0] - f.c1 * s[1]) / s[0];
        return f;
    }
    double a[3][4] = {{s[0], s[1], s[2], r[0]}, {s[1], s[2], s[3], r[1]}, {s[2], s[3], s[4], r[2]}};
    for (int c = 0; c < 3; ++c) {
        int pivot = c;
        for (int row = c + 1; row < 3; ++row)
            if (std::fabs(a[row][c]) > std::fabs(a[pivot][c])) pivot = row;
        // A singular system leaves c2 at 0, a fall below kLeastFall, so Read keeps the earlier
        // one.
        if (std::fabs(a[pivot][c]) < 1e-15) return f;
        std::swap(a[c], a[pivot]);
        for (int row = 0; row < 3; ++row) {
            if (row == c) continue;
            const double m = a[row][c] / a[c][c];
            for (int k = c; k < 4; ++k) a[row][k] -= m * a[c][k];
        }
    }
    f.c0 = a[0][3] / a[0][0];
    f.c1 = a[1][3] / a[1][1];
    f.c2 = a[2][3] / a[2][2];
    return f;
}
}  // namespace

void SeenFlight::See(double seconds, double x, double y, double z) {
    if (!seen_.empty()) {
        const Seen& last = seen_.back();
        if (x == last.x && y == last.y && z == last.z) return;  // the picture did not change
        // A bounce (or a stroke) turns the ball: the arc starts there.
        if (seen_.size() >= 2) {
            const Seen& before = seen_[seen_.size() - 2];
            const bool wasFalling = last.y < before.y;
            // Heights 3, 2, 2.4 are a turn: 3 is dropped, 2 opens the new arc and 2.4 joins it, so
            // Read needs two more changed pictures.
            if (wasFalling && y > last.y) {
                seen_.erase(seen_.begin(), seen_.end() - 1);
                turned_ = true;
            }
        }
    }
    seen_.push_back({seconds, x, y, z});
    if (seen_.size() > kMost) seen_.erase(seen_.begin());
}

std::optional<SeenFlight::Reading> SeenFlight::Read() const {
    if (seen_.size() < kFewest) return std::nullopt;
    // Times count back from the newest picture, which makes each fit's constant term the value at
    // that picture.
    const double t0 = seen_.back().t;
    std::vector<double> t;
    for (const Seen& s : seen_) t.push_back(s.t - t0);
    const Fit fx = FitLine(
        t, [&](std::size_t i) { return seen_[i].x; }, false);
    const Fit fz = FitLine(
        t, [&](std::size_t i) { return seen_[i].z; }, false);
    if (seen_.size() >= kFewestForFall) {
        const Fit fy = FitLine(
            t, [&](std::size_t i) { return seen_[i].y; }, true);
        // The parabola's t^2 term is half the acceleration: c2 = -4.905 gives 9.81.
        const double fall = -2 * fy.c2;
        if (fall >= kLeastFall && fall <= kMostFall) fall_ = fall;
    }
    // The height with the fall as read: y = c0 + c1 t - fall t^2 / 2.
    double sy = 0, st = 0, stt = 0, sty = 0;
    // Adding the fall back straightens the arc, leaving a line to fit: with a fall of 10, a height
    // from 0.2 s earlier is raised by 0.2.
    for (std::size_t i = 0; i < seen_.size(); ++i) {
        const double y = seen_[i].y + 0.5 * fall_ * t[i] * t[i];
        sy += y;
        st += t[i];
        stt += t[i] * t[i];
        sty += t[i] * y;
    }
    const double n = static_cast<double>(seen_.size());
    const double det = n * stt - st * st;
    Reading r;
    r.fall = fall_;
    r.px = fx.c0;
    r.pz = fz.c0;
    r.vx = fx.c1;
    r.vz = fz.c1;
    if (std::fabs(det) < 1e-12) return std::nullopt;
    r.vy = (n * sty - st * sy) / det;
    r.py = (sy - r.vy * st) / n;
    return r;
}

}  // namespace newplayer
