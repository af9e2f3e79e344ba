/*
 * Renders the synthesised effects and music and checks properties of the samples, such as length,
 * peak level and quiet ends, rather than comparing them with stored recordings. Recipes go through
 * RenderClip, while the Make functions return finished clips. The last test encodes a tiny clip as
 * WAV and reads the header back byte by byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "render/SoundSynth.h"
#include "render/WavEncoding.h"

using namespace render;

namespace {
// Gives 0 for a clip without samples, so the loudness checks fail on an empty clip too.
int Peak(const AudioClip& c) {
    int p = 0;
    for (auto s : c.samples) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}
}  // namespace

TEST(SoundSynth, EffectListCoversTheNumbersTheGameUses) {
    auto clips = MakeEffectClips();
    // A lower bound, so effects can be added at the end; the ones checked below are found by index
    // and must keep their places.
    ASSERT_GE(clips.size(), 19u);
    EXPECT_EQ(clips[0].name, "click");
    EXPECT_EQ(clips[17].name, "racket hit");
    EXPECT_EQ(clips[18].name, "bounce");
}

TEST(SoundSynth, EffectsAreShortAudibleAndUnclipped) {
    for (const AudioClip& c : MakeEffectClips()) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(c.length(), 0.01f);
        EXPECT_LT(c.length(), 1.5f);
        EXPECT_GT(Peak(c), 3000);                    // audible
        EXPECT_LE(Peak(c), 32000);                   // never at the rails
        EXPECT_LT(std::abs(c.samples.back()), 200);  // ends on silence
    }
}

TEST(SoundSynth, HitsAndBouncesAreSnappy) {
    auto clips = MakeEffectClips();
    for (int i : {0, 17, 18}) EXPECT_LT(clips[static_cast<std::size_t>(i)].length(), 0.2f) << i;
}

// A bar is four beats of 60/72 s, so one bar lasts about 3.33 s and eight about 26.67 s. Zero bars
// are treated as one.
TEST(SoundSynth, MusicLoopHasTheLengthOfItsBarsAndJoinsSilently) {
    struct Case {
        int bars;
        float seconds;
    } cases[] = {{1, 4 * 60.f / 72.f}, {8, 32 * 60.f / 72.f}, {0, 4 * 60.f / 72.f}};
    for (const Case& c : cases) {
        AudioClip m = MakeMusicLoop(c.bars, 8000);
        EXPECT_NEAR(m.length(), c.seconds, 0.01f) << c.bars;
        // Both ends lie near zero, so the jump from the last sample back to the first makes no
        // click.
        EXPECT_LT(std::abs(m.samples.front()), 100);
        EXPECT_LT(std::abs(m.samples.back()), 100);
        EXPECT_GT(Peak(m), 3000);
    }
}

TEST(SoundSynth, MusicListHasTheMatchAndLobbyLoops) {
    auto music = MakeMusicClips(8000);
    ASSERT_EQ(music.size(), 2u);
    EXPECT_GT(music[0].length(), 10.f);
    EXPECT_GT(music[1].length(), 10.f);
    EXPECT_NE(music[0].samples, music[1].samples);
}

TEST(SoundSynth, SameRecipeSameSamples) {
    const ClipRecipe& r = EffectRecipes()[17];
    // Two renderings must match sample for sample, so no random state may carry over between
    // calls.
    EXPECT_EQ(RenderClip(r).samples, RenderClip(r).samples);
}

TEST(SoundSynth, EmptyOrBadRecipesGiveEmptyClips) {
    ClipRecipe empty{"nothing", {}};
    EXPECT_TRUE(RenderClip(empty).samples.empty());
    ClipRecipe silent{"silent", {{0, -1.f, Wave::Sine, 440, 0, 0.01f, 0.1f, 0.5f}}};
    // This recipe does have a layer; the second argument, -5, is what leaves the clip empty.
    EXPECT_TRUE(RenderClip(silent, -5).samples.empty());
}

TEST(WavEncoding, HeaderDescribesTheSamples) {
    AudioClip c;
    c.sampleRate = 22050;
    c.channels = 2;
    c.samples = {1, -1, 300, -300};
    auto bytes = EncodeWav(c);
    // A 44-byte header, then four samples of two bytes.
    ASSERT_EQ(bytes.size(), 44u + 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
    // Reads four bytes with the lowest first, the byte order of WAV.
    auto u32 = [&](int at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    };
    // The RIFF size leaves out the first 8 bytes: 52 - 8 = 44.
    EXPECT_EQ(u32(4), 36 + 8);
    EXPECT_EQ(bytes[22], 2);        // channels
    EXPECT_EQ(u32(24), 22050);      // rate
    // One frame is 2 channels of 2 bytes.
    EXPECT_EQ(u32(28), 22050 * 4);  // bytes per second
    EXPECT_EQ(u32(40), 8);          // data size
    // 300 is the third sample, 4 bytes into the data; its low byte is 44, and that of -300 is 212.
    EXPECT_EQ(bytes[44 + 4], 300 & 0xff);
    EXPECT_EQ(bytes[44 + 6], static_cast<std::uint8_t>(-300 & 0xff));
}
