#include "HandEye.h"

#include <cmath>
#include <utility>

namespace newplayer {

namespace {
// The pointer's coordinates are hundreds of pixels, the table's a few units:
// scaled to about one each so that the normal equations keep their precision.
constexpr double kPointerScale = 1.0 / 1000.0;
constexpr double kTableScale = 1.0 / 10.0;

// Solves the n x n system a x = b in place (partial pivoting); false when singular.
template <std::size_t N>
bool Solve(std::array<std::array<double, N>, N>& a, std::array<double, N>& b) {
    for (std::size_t col = 0; col < N; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < N; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-12) return false;
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        for (std::size_t r = 0; r < N; ++r) {
            if (r == col) continue;
            const double f = a[r][col] / a[col][col];
            for (std::size_t c = col; c < N; ++c) a[r][c] -= f * a[col][c];
            b[r] -= f * b[col];
        }
    }
    for (std::size_t i = 0; i < N; ++i) b[i] /= a[i][i];
    return true;
}
}  // namespace

void HandEye::Learn(Point2 table, Point2 pointer) {
    pairs_.push_back({table, pointer});
}

bool HandEye::Fit() {
    if (pairs_.size() < 4) return false;
    // Each pair gives two rows linear in h (the denominator multiplied out):
    //   u = h0 x + h1 z + h2 - h6 x u - h7 z u,  v = h3 x + h4 z + h5 - h6 x v - h7 z v
    std::array<std::array<double, 8>, 8> ata{};
    std::array<double, 8> atb{};
    auto add = [&](const std::array<double, 8>& row, double rhs) {
        for (std::size_t i = 0; i < 8; ++i) {
            for (std::size_t j = 0; j < 8; ++j) ata[i][j] += row[i] * row[j];
            atb[i] += row[i] * rhs;
        }
    };
    for (const auto& [t, p] : pairs_) {
        const double x = t.x * kTableScale, z = t.y * kTableScale;
        const double u = p.x * kPointerScale, v = p.y * kPointerScale;
        add({x, z, 1, 0, 0, 0, -x * u, -z * u}, u);
        add({0, 0, 0, x, z, 1, -x * v, -z * v}, v);
    }
    if (!Solve(ata, atb)) return false;
    for (double h : atb)
        if (!std::isfinite(h)) return false;
    fitted_ = atb;
    return true;
}

std::optional<Point2> HandEye::PointerFor(Point2 table) const {
    if (!fitted_) return std::nullopt;
    const auto& h = *fitted_;
    const double x = table.x * kTableScale, z = table.y * kTableScale;
    const double w = h[6] * x + h[7] * z + 1;
    if (std::fabs(w) < 1e-9) return std::nullopt;
    return Point2{(h[0] * x + h[1] * z + h[2]) / w / kPointerScale,
                  (h[3] * x + h[4] * z + h[5]) / w / kPointerScale};
}

}  // namespace newplayer
