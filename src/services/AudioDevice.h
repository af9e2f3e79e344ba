#pragma once
// What the game's sound needs from the platform: clips loaded once, and two
// sources (music, effects) that play one clip at a time, loop, stop and mute.
// The SDL_mixer device implements it in the front end; headless runs and a
// machine without an audio device use the silent one. No SDL here, so the
// game side (SoundManager) builds and runs without a front end.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace audio {

// Mono or interleaved stereo signed 16-bit samples.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;

    // Seconds of sound.
    float length() const {
        if (sampleRate <= 0 || channels <= 0) return 0;
        return static_cast<float>(samples.size() / static_cast<std::size_t>(channels)) /
               static_cast<float>(sampleRate);
    }
};

// A clip known by its name and length before its samples exist: `make`
// produces them (the synthesiser's work) when someone needs them. A device
// that plays nothing never needs them.
struct ClipSource {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::size_t frames = 0;  // samples per channel of the made clip
    std::function<AudioClip()> make;

    float length() const {
        if (sampleRate <= 0) return 0;
        return static_cast<float>(frames) / static_cast<float>(sampleRate);
    }
    // A clip that is already made.
    static ClipSource Ready(AudioClip clip);
};

enum class AudioSource { Music, Effects };

class AudioDevice {
  public:
    using ClipHandle = int;
    static constexpr ClipHandle kNoClip = -1;

    virtual ~AudioDevice() = default;
    // False for the silent device (no sound card, headless).
    virtual bool available() const = 0;
    // Keeps a copy of the clip; kNoClip when it cannot be used.
    virtual ClipHandle Load(const AudioClip& clip) = 0;
    // Starts `clip` on the source, cutting whatever the source played.
    virtual void Play(AudioSource source, ClipHandle clip, bool loop) = 0;
    virtual void Stop(AudioSource source) = 0;
    virtual void SetMuted(AudioSource source, bool muted) = 0;
    virtual bool IsMuted(AudioSource source) const = 0;
    virtual bool IsPlaying(AudioSource source) const = 0;
};

inline ClipSource ClipSource::Ready(AudioClip clip) {
    ClipSource source{clip.name, clip.sampleRate, clip.channels, 0, {}};
    if (clip.channels > 0)
        source.frames = clip.samples.size() / static_cast<std::size_t>(clip.channels);
    auto made = std::make_shared<const AudioClip>(std::move(clip));
    source.make = [made] { return *made; };
    return source;
}

// A device that accepts everything and plays nothing; it remembers what it was
// told, so the game's state reads the same with or without sound.
std::unique_ptr<AudioDevice> MakeSilentAudioDevice();

}  // namespace audio
