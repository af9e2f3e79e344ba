#include "services/SoundSynth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace audio {

namespace {
constexpr double kTwoPi = 6.283185307179586;

std::atomic<std::uint64_t> clipsSynthesised{0};

// A small deterministic noise source (xorshift), the same on every machine.
struct Noise {
    std::uint32_t state = 0x9e3779b9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.f - 1.f;
    }
};

float WaveValue(Wave w, double phase, Noise& noise) {
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return static_cast<float>(std::sin(kTwoPi * p));
        case Wave::Triangle:
            return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        case Wave::Square:
            return p < 0.5 ? 0.6f : -0.6f;
        case Wave::Noise:
            return noise.Next();
    }
    return 0;
}

// The samples a tone covers in its clip, [first, first + count); none for a
// tone that makes no sound. A clip's length follows from it without rendering.
struct Span {
    std::size_t first = 0, count = 0;
    std::size_t end() const { return first + count; }
};
Span ToneSpan(const ToneRecipe& t, int rate) {
    if (t.duration <= 0 || t.volume <= 0) return {};
    return {static_cast<std::size_t>(std::max(0.f, t.start) * static_cast<float>(rate)),
            static_cast<std::size_t>(t.duration * static_cast<float>(rate))};
}

void AddTone(std::vector<float>& out, const ToneRecipe& t, int rate, Noise& noise) {
    const Span span = ToneSpan(t, rate);
    if (span.count == 0) return;
    const std::size_t first = span.first, count = span.count;
    if (out.size() < span.end()) out.resize(span.end(), 0.f);
    const double f0 = t.frequency, f1 = t.endFrequency > 0 ? t.endFrequency : t.frequency;
    const float attack = std::max(t.attack, 1e-4f), decay = std::max(t.decay, 1e-4f);
    // Long tones (the music's pads) fade over their last quarter, short ones over 4 ms.
    const float release = t.duration > 0.5f ? t.duration * 0.25f : 0.004f;
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        float time = static_cast<float>(i) / static_cast<float>(rate);
        double k = static_cast<double>(i) / static_cast<double>(count);
        double freq = f0 + (f1 - f0) * k;
        phase += freq / rate;
        float env = time < attack ? time / attack : std::exp(-(time - attack) / decay);
        // A short release at the very end so a tone never stops on a step.
        float tail = static_cast<float>(count - i) / (release * static_cast<float>(rate));
        env *= std::min(1.f, tail);
        out[first + i] += WaveValue(t.wave, phase, noise) * env * t.volume;
    }
}

AudioClip ToClip(const char* name, const std::vector<float>& mix, int rate) {
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = rate;
    clip.channels = 1;
    clip.samples.reserve(mix.size());
    for (float v : mix) {
        float limited = std::tanh(v * 1.1f);  // soft limit: no wrap-around, no harsh clip
        clip.samples.push_back(static_cast<std::int16_t>(std::lround(limited * 32000.f)));
    }
    return clip;
}
}  // namespace

AudioClip RenderClip(const ClipRecipe& recipe, int sampleRate) {
    if (sampleRate <= 0) sampleRate = kSynthRate;
    ++clipsSynthesised;
    std::vector<float> mix;
    Noise noise;
    for (const ToneRecipe& t : recipe.tones) AddTone(mix, t, sampleRate, noise);
    // Fade out the last few milliseconds.
    std::size_t fade =
        std::min<std::size_t>(mix.size(), static_cast<std::size_t>(sampleRate / 200));
    for (std::size_t i = 0; i < fade; ++i)
        mix[mix.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    return ToClip(recipe.name, mix, sampleRate);
}

const std::vector<ClipRecipe>& EffectRecipes() {
    using W = Wave;
    static const std::vector<ClipRecipe> recipes = {
        {"click",
         {{0, 0.05f, W::Sine, 1800, 1200, 0.001f, 0.012f, 0.5f},
          {0, 0.02f, W::Noise, 0, 0, 0.001f, 0.004f, 0.15f}}},
        {"back", {{0, 0.06f, W::Sine, 1200, 800, 0.001f, 0.015f, 0.45f}}},
        {"popup", {{0, 0.12f, W::Sine, 500, 900, 0.004f, 0.05f, 0.45f}}},
        {"close", {{0, 0.12f, W::Sine, 900, 450, 0.004f, 0.05f, 0.4f}}},
        {"coin",
         {{0, 0.08f, W::Square, 988, 0, 0.002f, 0.05f, 0.25f},
          {0.07f, 0.25f, W::Square, 1319, 0, 0.002f, 0.1f, 0.25f}}},
        {"coins",
         {{0, 0.1f, W::Triangle, 1047, 0, 0.002f, 0.05f, 0.35f},
          {0.08f, 0.1f, W::Triangle, 1319, 0, 0.002f, 0.05f, 0.35f},
          {0.16f, 0.3f, W::Triangle, 1568, 0, 0.002f, 0.12f, 0.35f}}},
        {"win",
         {{0, 0.18f, W::Triangle, 523, 0, 0.01f, 0.15f, 0.4f},
          {0.15f, 0.18f, W::Triangle, 659, 0, 0.01f, 0.15f, 0.4f},
          {0.30f, 0.18f, W::Triangle, 784, 0, 0.01f, 0.15f, 0.4f},
          {0.45f, 0.6f, W::Triangle, 1047, 0, 0.01f, 0.3f, 0.45f}}},
        {"lose",
         {{0, 0.3f, W::Triangle, 392, 370, 0.01f, 0.2f, 0.4f},
          {0.28f, 0.3f, W::Triangle, 349, 330, 0.01f, 0.2f, 0.4f},
          {0.56f, 0.6f, W::Triangle, 294, 262, 0.01f, 0.35f, 0.4f}}},
        {"notify",
         {{0, 0.4f, W::Sine, 880, 0, 0.005f, 0.2f, 0.35f},
          {0.12f, 0.5f, W::Sine, 1320, 0, 0.005f, 0.25f, 0.3f}}},
        {"error", {{0, 0.25f, W::Square, 180, 160, 0.005f, 0.15f, 0.3f}}},
        {"tick", {{0, 0.04f, W::Sine, 2400, 0, 0.001f, 0.01f, 0.4f}}},
        {"go", {{0, 0.35f, W::Sine, 1760, 0, 0.003f, 0.15f, 0.45f}}},
        {"point won",
         {{0, 0.15f, W::Sine, 784, 0, 0.005f, 0.08f, 0.4f},
          {0.1f, 0.3f, W::Sine, 1175, 0, 0.005f, 0.15f, 0.4f}}},
        {"point lost",
         {{0, 0.15f, W::Sine, 587, 0, 0.005f, 0.08f, 0.4f},
          {0.1f, 0.3f, W::Sine, 440, 0, 0.005f, 0.15f, 0.4f}}},
        {"net",
         {{0, 0.08f, W::Noise, 0, 0, 0.002f, 0.02f, 0.35f},
          {0, 0.1f, W::Sine, 260, 200, 0.002f, 0.03f, 0.4f}}},
        {"whistle",
         {{0, 0.45f, W::Sine, 2900, 2800, 0.02f, 0.3f, 0.3f},
          {0, 0.45f, W::Sine, 2950, 2850, 0.02f, 0.3f, 0.15f}}},
        {"message", {{0, 0.09f, W::Sine, 1400, 1900, 0.002f, 0.04f, 0.4f}}},
        // A racket hitting the ball: a hard knock with a woody body.
        {"racket hit",
         {{0, 0.012f, W::Noise, 0, 0, 0.0005f, 0.003f, 0.7f},
          {0, 0.09f, W::Sine, 1150, 700, 0.0005f, 0.018f, 0.7f},
          {0, 0.12f, W::Triangle, 420, 300, 0.0005f, 0.03f, 0.4f}}},
        // The ball touching the table: a short bright tick with a hollow ring.
        {"bounce",
         {{0, 0.008f, W::Noise, 0, 0, 0.0005f, 0.002f, 0.5f},
          {0, 0.07f, W::Sine, 2100, 1700, 0.0005f, 0.012f, 0.6f},
          {0, 0.09f, W::Sine, 780, 650, 0.0005f, 0.02f, 0.3f}}},
    };
    return recipes;
}

std::vector<ClipSource> EffectSources(int sampleRate) {
    if (sampleRate <= 0) sampleRate = kSynthRate;
    std::vector<ClipSource> out;
    for (const ClipRecipe& r : EffectRecipes()) {
        std::size_t frames = 0;
        for (const ToneRecipe& t : r.tones)
            frames = std::max(frames, ToneSpan(t, sampleRate).end());
        // The recipes live for the process, so the source may point at one.
        out.push_back({r.name, sampleRate, 1, frames,
                       [&r, sampleRate] { return RenderClip(r, sampleRate); }});
    }
    return out;
}

std::vector<AudioClip> MakeEffectClips(int sampleRate) {
    std::vector<AudioClip> out;
    for (const ClipSource& s : EffectSources(sampleRate)) out.push_back(s.make());
    return out;
}

namespace {
// Chords of the loop as frequencies (a gentle I - vi - IV - V in C major).
const float kChords[4][3] = {
    {261.63f, 329.63f, 392.00f},
    {220.00f, 261.63f, 329.63f},
    {174.61f, 220.00f, 261.63f},
    {196.00f, 246.94f, 293.66f},
};

// One music loop: how it is played and how long it is.
struct MusicRecipe {
    const char* name;
    int bars;
    float tempo;       // beats per minute
    float brightness;  // level of the arpeggio
};

std::size_t MusicFrames(int bars, int rate, float tempo) {
    const float length = 60.f / tempo * 4.f * static_cast<float>(bars);
    return static_cast<std::size_t>(length * static_cast<float>(rate));
}

// `rate` is positive and `recipe.bars` within 1..64 (MusicSource sees to it).
AudioClip RenderMusic(const MusicRecipe& recipe, int rate) {
    ++clipsSynthesised;
    const int bars = recipe.bars;
    const float beat = 60.f / recipe.tempo;
    const std::size_t total = MusicFrames(bars, rate, recipe.tempo);
    std::vector<float> mix(total, 0.f);
    Noise noise;
    for (int bar = 0; bar < bars; ++bar) {
        const float* chord = kChords[bar % 4];
        float barStart = static_cast<float>(bar) * beat * 4.f;
        // A soft pad over the whole bar, ending before the next one starts.
        for (int k = 0; k < 3; ++k) {
            ToneRecipe pad{barStart, beat * 4.f,  Wave::Sine, chord[k],
                           0,        beat * 1.2f, beat * 6.f, 0.09f};
            AddTone(mix, pad, rate, noise);
        }
        ToneRecipe bass{barStart, beat * 3.8f, Wave::Sine, chord[0] / 2.f,
                        0,        0.02f,       beat * 2.f, 0.14f};
        AddTone(mix, bass, rate, noise);
        // A slow arpeggio on the beats, an octave up.
        for (int b = 0; b < 4; ++b) {
            float f = chord[(b + bar) % 3] * 2.f;
            ToneRecipe note{barStart + static_cast<float>(b) * beat,
                            beat * 0.95f,
                            Wave::Triangle,
                            f,
                            0,
                            0.01f,
                            beat * 0.35f,
                            0.07f * recipe.brightness};
            AddTone(mix, note, rate, noise);
        }
    }
    mix.resize(total);
    // Start and end on silence so the loop joins without a click.
    std::size_t edge = static_cast<std::size_t>(rate / 100);
    for (std::size_t i = 0; i < edge && i < total; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(edge);
        mix[i] *= g;
        mix[total - 1 - i] *= g;
    }
    return ToClip(recipe.name, mix, rate);
}

ClipSource MusicSource(MusicRecipe recipe, int rate) {
    if (rate <= 0) rate = kSynthRate;
    recipe.bars = std::clamp(recipe.bars, 1, 64);
    return {recipe.name, rate, 1, MusicFrames(recipe.bars, rate, recipe.tempo),
            [recipe, rate] { return RenderMusic(recipe, rate); }};
}

MusicRecipe MatchMusic(int bars) {
    return {"match music", bars, 72.f, 1.f};
}
}  // namespace

AudioClip MakeMusicLoop(int bars, int sampleRate) {
    return MusicSource(MatchMusic(bars), sampleRate).make();
}

std::vector<ClipSource> MusicSources(int sampleRate) {
    return {MusicSource(MatchMusic(8), sampleRate),
            MusicSource({"lobby music", 8, 66.f, 0.7f}, sampleRate)};
}

std::vector<AudioClip> MakeMusicClips(int sampleRate) {
    std::vector<AudioClip> out;
    for (const ClipSource& s : MusicSources(sampleRate)) out.push_back(s.make());
    return out;
}

std::uint64_t ClipsSynthesised() {
    return clipsSynthesised.load();
}

}  // namespace audio
