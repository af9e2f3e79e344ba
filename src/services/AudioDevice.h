#pragma once
// What the game's sound needs from the platform: clips loaded once, and two
// sources (music, effects) that play one clip at a time, loop, stop and mute.
// The SDL_mixer device implements it in the front end; headless runs and a
// machine without an audio device use the silent one. No SDL here, so the
// game side (SoundManager) builds and runs without a front end.

#include <cstdint>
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

// A device that accepts everything and plays nothing; it remembers what it was
// told, so the game's state reads the same with or without sound.
std::unique_ptr<AudioDevice> MakeSilentAudioDevice();

}  // namespace audio
