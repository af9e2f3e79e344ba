#pragma once
// A person's aim: where the hand goes strays from where the eye meant by a
// normal error of a fixed spread, the same errors for the same seed.

#include <cstdint>

namespace newplayer {

class AimError {
  public:
    AimError(std::uint64_t seed, float sigma) : state_(seed), sigma_(sigma) {}
    // The next error, normal with mean 0 and the spread sigma.
    float Next();
    float sigma() const { return sigma_; }

  private:
    double Unit();  // uniform in (0, 1)
    std::uint64_t state_;
    float sigma_;
    bool haveSpare_ = false;
    double spare_ = 0;
};

}  // namespace newplayer
