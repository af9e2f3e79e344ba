/*
 * Stands in for an audio device without making a sound: it reports itself unavailable, yet
 * remembers the playing and muted state of each source.
 */
#include <array>

#include "services/AudioDevice.h"

namespace audio {

namespace {
class SilentAudioDevice final : public AudioDevice {
  public:
    bool available() const override { return false; }
    // Each load gets the next number, starting at 0; the clip itself is ignored.
    ClipHandle Load(const AudioClip&) override { return next_++; }
    void Play(AudioSource source, ClipHandle clip, bool) override {
        // Nothing ends by itself: the flag holds until Stop() or a Play() with kNoClip.
        playing_[Index(source)] = clip != kNoClip;
    }
    void Stop(AudioSource source) override { playing_[Index(source)] = false; }
    void SetMuted(AudioSource source, bool muted) override { muted_[Index(source)] = muted; }
    bool IsMuted(AudioSource source) const override { return muted_[Index(source)]; }
    bool IsPlaying(AudioSource source) const override { return playing_[Index(source)]; }

  private:
    static int Index(AudioSource s) { return s == AudioSource::Music ? 0 : 1; }
    ClipHandle next_ = 0;
    std::array<bool, 2> playing_{};
    std::array<bool, 2> muted_{};
};
}  // namespace

std::unique_ptr<AudioDevice> MakeSilentAudioDevice() {
    return std::make_unique<SilentAudioDevice>();
}

}  // namespace audio
