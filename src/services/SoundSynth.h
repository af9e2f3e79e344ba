#pragma once
// The game's sounds, synthesised by our own code: short effects made of a few
// enveloped tones and noise bursts, and a calm music loop of soft chords.
// Everything is deterministic (the same samples every run). The sources say
// each clip's name and length without making it; the samples are made only
// when a source's `make` runs (safe on any thread).

#include <cstdint>
#include <vector>

#include "services/AudioDevice.h"

namespace audio {

enum class Wave { Sine, Triangle, Square, Noise };

// One sound event inside a clip: a tone (optionally sliding in pitch) or noise,
// shaped by an attack and an exponential decay.
struct ToneRecipe {
    float start = 0;  // seconds into the clip
    float duration = 0.1f;
    Wave wave = Wave::Sine;
    float frequency = 440;   // Hz at the start
    float endFrequency = 0;  // Hz at the end; 0 keeps `frequency`
    float attack = 0.005f;   // seconds to full level
    float decay = 0.05f;     // time constant of the fall after the attack
    float volume = 0.5f;     // 0..1
};

struct ClipRecipe {
    const char* name;
    std::vector<ToneRecipe> tones;
};

constexpr int kSynthRate = 44100;

// Renders a recipe to a mono clip (one more in ClipsSynthesised); peaks are
// limited to the 16-bit range and the clip fades to silence at its end so it
// never clicks.
AudioClip RenderClip(const ClipRecipe& recipe, int sampleRate = kSynthRate);

// The effects in the order the game numbers them (index 0 is the button
// click, 17 a racket hitting the ball, 18 the ball touching table or floor).
const std::vector<ClipRecipe>& EffectRecipes();
std::vector<ClipSource> EffectSources(int sampleRate = kSynthRate);
std::vector<AudioClip> MakeEffectClips(int sampleRate = kSynthRate);

// A calm loop of `bars` bars of four beats at 72 beats per minute; its end
// joins its start without a click.
AudioClip MakeMusicLoop(int bars = 8, int sampleRate = kSynthRate);
// The music list: 0 the match music, 1 the lobby music.
std::vector<ClipSource> MusicSources(int sampleRate = kSynthRate);
std::vector<AudioClip> MakeMusicClips(int sampleRate = kSynthRate);

// Clips this process has synthesised so far, on every thread: what start-up
// costs in sound (a run that plays nothing makes none).
std::uint64_t ClipsSynthesised();

}  // namespace audio
