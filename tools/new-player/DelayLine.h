#pragma once
// What a person acts on: the picture of a moment ago. Push one sample a frame;
// seen() is the one pushed `delay` frames before the latest and seenBefore()
// the one a frame older still (for how fast something moved). Until enough
// have come both are null: nothing was seen yet.

#include <cstddef>
#include <deque>

namespace newplayer {

template <typename T>
class DelayLine {
  public:
    explicit DelayLine(std::size_t delay) : delay_(delay) {}

    void Push(T sample) {
        samples_.push_back(std::move(sample));
        while (samples_.size() > delay_ + 2) samples_.pop_front();
    }
    const T* seen() const { return At(delay_); }
    const T* seenBefore() const { return At(delay_ + 1); }
    void Clear() { samples_.clear(); }

  private:
    // The sample pushed `age` frames before the latest.
    const T* At(std::size_t age) const {
        if (samples_.size() <= age) return nullptr;
        return &samples_[samples_.size() - 1 - age];
    }
    std::size_t delay_;
    std::deque<T> samples_;
};

}  // namespace newplayer
