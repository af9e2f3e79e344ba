#pragma once
// An audio device that plays (available) and records what it is asked: the
// clips handed to it, in order, and every play.

#include <cstddef>
#include <string>
#include <vector>

#include "services/AudioDevice.h"

namespace sound_testing {

using audio::AudioClip;
using audio::AudioDevice;
using audio::AudioSource;

class RecordingDevice final : public AudioDevice {
  public:
    struct PlayCall {
        AudioSource source;
        ClipHandle clip;
        bool loop;
    };
    bool available() const override { return true; }
    // The handle is the clip's place in `names`.
    ClipHandle Load(const AudioClip& clip) override {
        names.push_back(clip.name);
        lengths.push_back(clip.length());
        sampleCounts.push_back(clip.samples.size());
        return static_cast<ClipHandle>(names.size() - 1);
    }
    void Play(AudioSource s, ClipHandle clip, bool loop) override {
        plays.push_back({s, clip, loop});
        playing[Index(s)] = true;
    }
    void Stop(AudioSource s) override { playing[Index(s)] = false; }
    void SetMuted(AudioSource s, bool m) override { muted[Index(s)] = m; }
    bool IsMuted(AudioSource s) const override { return muted[Index(s)]; }
    bool IsPlaying(AudioSource s) const override { return playing[Index(s)]; }

    int EffectPlays() const {
        int n = 0;
        for (const PlayCall& p : plays) n += p.source == AudioSource::Effects;
        return n;
    }
    // The name of the clip a play started.
    std::string NameOf(const PlayCall& p) const {
        if (p.clip < 0 || p.clip >= static_cast<ClipHandle>(names.size())) return "";
        return names[static_cast<std::size_t>(p.clip)];
    }

    std::vector<std::string> names;
    std::vector<float> lengths;
    std::vector<std::size_t> sampleCounts;
    std::vector<PlayCall> plays;
    bool playing[2] = {false, false};
    bool muted[2] = {false, false};

  private:
    static int Index(AudioSource s) { return s == AudioSource::Music ? 0 : 1; }
};

}  // namespace sound_testing
