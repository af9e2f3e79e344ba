/*
 * Checks the synthesised sound effects and music through the clips themselves: names, lengths,
 * peak levels and how quietly they end. The effect and music lists are rendered and measured, then
 * single recipes are rendered to show that equal input gives equal samples and that unusable input
 * gives none. The last test goes through the clip sources, which announce name, rate, channels and
 * frame count before anything is rendered, and compares those promises with the clip that is then
 * made.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "services/SoundSynth.h"

using namespace audio;

namespace {
// Takes both polarities into account and gives 0 for a clip without samples, so an empty clip
// fails the audibility checks instead of passing unnoticed.
int Peak(const AudioClip& c) {
    int p = 0;
    for (auto s : c.samples) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}
}  // namespace

TEST(SoundSynth, EffectListCoversTheNumbersTheGameUses) {
    auto clips = MakeEffectClips();
    // Nineteen entries are the least that make index 18 valid; the assertion stops the test before
    // the lookups below could run past the end.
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

TEST(SoundSynth, MusicLoopHasTheLengthOfItsBarsAndJoinsSilently) {
    // A bar is four beats at 72 beats a minute, so one bar lasts 4 * 60 / 72 = 3.33 s and eight
    // last 26.67 s. Zero bars must give the length of one.
    struct Case {
        int bars;
        float seconds;
    } cases[] = {{1, 4 * 60.f / 72.f}, {8, 32 * 60.f / 72.f}, {0, 4 * 60.f / 72.f}};
    for (const Case& c : cases) {
        AudioClip m = MakeMusicLoop(c.bars, 8000);
        EXPECT_NEAR(m.length(), c.seconds, 0.01f) << c.bars;
        // Both ends have to be near zero, because a loop jumps from its last sample straight to
        // its first and a step there would click.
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
    EXPECT_EQ(RenderClip(r).samples, RenderClip(r).samples);
}

TEST(SoundSynth, EmptyOrBadRecipesGiveEmptyClips) {
    ClipRecipe empty{"nothing", {}};
    EXPECT_TRUE(RenderClip(empty).samples.empty());
    ClipRecipe silent{"silent", {{0, -1.f, Wave::Sine, 440, 0, 0.01f, 0.1f, 0.5f}}};
    // The recipe has an entry this time, so the negative argument has to lead to the empty clip
    // without a crash.
    EXPECT_TRUE(RenderClip(silent, -5).samples.empty());
}

TEST(SoundSynth, SourcesKnowNameAndLengthOfTheClipTheyMake) {
    struct Case {
        const char* list;
        std::vector<ClipSource> sources;
    };
    Case cases[] = {{"effects", EffectSources()},
                    {"effects at 8 kHz", EffectSources(8000)},
                    {"effects at a bad rate", EffectSources(-1)},
                    {"music at 8 kHz", MusicSources(8000)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_FALSE(c.sources.empty());
        for (const ClipSource& s : c.sources) {
            SCOPED_TRACE(s.name);
            // Read after the source lists were built, so the difference counts just the work of
            // make(): one synthesis for each call.
            const std::uint64_t before = ClipsSynthesised();
            AudioClip clip = s.make();
            EXPECT_EQ(ClipsSynthesised() - before, 1u);
            EXPECT_EQ(clip.name, s.name);
            EXPECT_EQ(clip.sampleRate, s.sampleRate);
            EXPECT_EQ(clip.channels, s.channels);
            // Holds for the lists built with a rate of 8000 and of -1 too, so the announced frame
            // count must follow the rate really used.
            EXPECT_EQ(clip.samples.size(), s.frames);
            EXPECT_EQ(clip.length(), s.length());
        }
    }
}
