#include "AimError.h"

#include <cmath>
#include <numbers>

namespace newplayer {

double AimError::Unit() {
    // splitmix64; the top 53 bits, never 0 so that the logarithm stays finite
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return (static_cast<double>(z >> 11) + 0.5) * (1.0 / 9007199254740992.0);
}

float AimError::Next() {
    // Box-Muller: two uniform draws make two independent normal ones.
    if (haveSpare_) {
        haveSpare_ = false;
        return static_cast<float>(spare_ * sigma_);
    }
    const double r = std::sqrt(-2.0 * std::log(Unit()));
    const double a = 2.0 * std::numbers::pi * Unit();
    spare_ = r * std::sin(a);
    haveSpare_ = true;
    return static_cast<float>(r * std::cos(a) * sigma_);
}

}  // namespace newplayer
