/*
 * Tests the sound manager against a device that records what it is told, with preferences held in
 * memory. Time passes only when a test runs frames, so the watcher that ends music can be checked
 * to within a tenth of a second. Many tests go through Rig: set the stored setting, make the
 * manager, call it, run to a moment and look at the device. The last ones leave out the clip
 * lists, so the manager brings its own clips, and check which of them are really synthesised.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/services/Preferences.h"
#include "recording_audio_device.h"
#include "services/SoundManager.h"
#include "services/SoundSynth.h"

using namespace audio;

namespace {
using sound_testing::RecordingDevice;

// At 1000 samples a second the length is easy to read off: 2 seconds are 2000 samples.
AudioClip Clip(const char* name, float seconds) {
    AudioClip c;
    c.name = name;
    c.sampleRate = 1000;
    c.samples.assign(static_cast<std::size_t>(seconds * 1000), 100);
    return c;
}

// The first clip's length sets the watcher's rhythm in the tests below: clip 0 wakes it every 2
// seconds, clip 1 every 5.
std::vector<AudioClip> Music() {
    return {Clip("two seconds", 2.f), Clip("five seconds", 5.f)};
}
// Nineteen effects, numbered 0 to 18, are just enough for the highest clip number the tests play,
// 18 for the bounce. That makes 19 the first unknown number.
std::vector<AudioClip> Effects() {
    std::vector<AudioClip> e;
    for (int i = 0; i < 19; ++i) e.push_back(Clip(("effect " + std::to_string(i)).c_str(), 0.1f));
    return e;
}

// The order of the members matters: the manager is declared after the runtime, the preferences and
// the device, so it is destroyed before them.
struct Rig {
    engine::Runtime runtime;
    std::unique_ptr<engine::Preferences> prefs = engine::MakeMemoryPreferences();
    RecordingDevice device;
    std::unique_ptr<SoundManager> sound;
    double now = 0;

    explicit Rig(const char* setting = nullptr) {
        // Must happen before Make, because the manager reads the setting when it is built. Without
        // a setting the key stays absent, as on a first start.
        if (setting) prefs->SetString("SFX", setting);
    }
    SoundManager& Make() {
        sound = std::make_unique<SoundManager>(device, prefs.get(), Music(), Effects());
        return *sound;
    }
    // Runs frames of 0.05 s real time until `t` seconds since the start.
    void RunTo(double t) {
        // The target is counted from the start, not from now, so an earlier time runs no frames.
        // Sums of 0.05 are not exact, and the small margin avoids an extra frame when now falls a
        // hair short of the target.
        while (now + 1e-9 < t) {
            runtime.Frame(0.05f);
            now += 0.05;
        }
    }
    bool musicPlaying() const { return device.playing[0]; }
};
}  // namespace

TEST(SoundManager, FirstStartStoresSoundOnAndIsReachable) {
    Rig rig;
    EXPECT_FALSE(rig.prefs->HasKey("SFX"));
    SoundManager& s = rig.Make();
    EXPECT_EQ(SoundManager::Inst, &s);
    EXPECT_EQ(rig.prefs->GetString("SFX"), "ON");
    EXPECT_TRUE(s.isON);
    EXPECT_FALSE(rig.device.muted[0]);
    EXPECT_FALSE(rig.device.muted[1]);
    // Destroying the manager must also clear the global pointer, or it would be left pointing at
    // freed memory.
    rig.sound.reset();
    EXPECT_EQ(SoundManager::Inst, nullptr);
}

TEST(SoundManager, SoundOffAtStartIsSilentFromTheFirstFrame) {
    Rig rig("OFF");
    SoundManager& s = rig.Make();
    EXPECT_EQ(rig.prefs->GetString("SFX"), "OFF");  // left as the player set it
    EXPECT_FALSE(s.isON);
    EXPECT_TRUE(rig.device.muted[0]);
    EXPECT_TRUE(rig.device.muted[1]);
    s.PlaySFX(SoundManager::kClick);
    s.PlaySFX(SoundManager::kRacketHit);
    // With sound off an effect is not even started, so the count stays at zero. Music is treated
    // differently: it starts and only its source is muted.
    EXPECT_EQ(rig.device.EffectPlays(), 0);
    // The music may start, but its source is muted.
    s.PlayBG(SoundManager::kMatchMusic);
    EXPECT_TRUE(rig.musicPlaying());
    EXPECT_TRUE(rig.device.muted[0]);
}

// Both effects go to the one effects source without looping, so the second takes the place of the
// first. The names show that the racket hit is clip 17 and the bounce clip 18.
TEST(SoundManager, EffectsPlayOnTheEffectsSourceAndCutEachOther) {
    Rig rig;
    SoundManager& s = rig.Make();
    s.PlaySFX(SoundManager::kRacketHit);
    s.PlaySFX(SoundManager::kBounce);
    ASSERT_EQ(rig.device.plays.size(), 2u);
    EXPECT_EQ(rig.device.NameOf(rig.device.plays[0]), "effect 17");
    EXPECT_EQ(rig.device.NameOf(rig.device.plays[1]), "effect 18");
    for (const auto& p : rig.device.plays) {
        EXPECT_EQ(p.source, AudioSource::Effects);
        EXPECT_FALSE(p.loop);
    }
    s.StopSFX();
    EXPECT_FALSE(rig.device.playing[1]);
}

// Tries both sides of each range: effects run from 0 to 18 and music from 0 to 1. A refused music
// number must not start a watcher either.
TEST(SoundManager, UnknownClipNumbersAreLoggedAndIgnored) {
    Rig rig;
    SoundManager& s = rig.Make();
    engine::log::Capture capture;
    for (int id : {-1, 19, 1000}) s.PlaySFX(id);
    for (int id : {-1, 2}) s.PlayBG(id);
    EXPECT_TRUE(rig.device.plays.empty());
    EXPECT_TRUE(capture.Contains("no effect clip 19"));
    EXPECT_TRUE(capture.Contains("no music clip 2"));
    EXPECT_FALSE(s.musicWatcherRunning());
}

// StopBG only leaves a request, which the watcher acts on when it next wakes. Clip 0 lasts 2
// seconds, so the watcher wakes at 2, 4 and 6: a stop asked for at 2.5 takes effect at 4. The
// music is checked 0.1 seconds, two frames, before and after that moment.
TEST(SoundManager, StopBgStopsAtTheEndOfTheClipLength) {
    struct Case {
        double stopAt;   // when StopBG is called
        double stopsAt;  // when the music actually stops (watcher wakes each 2 s)
    } cases[] = {{0.5, 2.0}, {1.9, 2.0}, {2.5, 4.0}, {5.0, 6.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        Rig rig;
        SoundManager& s = rig.Make();
        s.PlayBG(0);
        ASSERT_EQ(rig.device.plays.back().source, AudioSource::Music);
        EXPECT_TRUE(rig.device.plays.back().loop);
        rig.RunTo(c.stopAt);
        s.StopBG();
        rig.RunTo(c.stopsAt - 0.1);
        EXPECT_TRUE(rig.musicPlaying());
        rig.RunTo(c.stopsAt + 0.1);
        EXPECT_FALSE(rig.musicPlaying());
        EXPECT_FALSE(s.isStopBg);
        EXPECT_FALSE(s.musicWatcherRunning());
    }
}

TEST(SoundManager, MusicAfterAStopPlaysOnAndHasOneWatcher) {
    Rig rig;
    SoundManager& s = rig.Make();
    s.PlayBG(0);
    rig.RunTo(0.5);
    s.StopBG();
    s.PlayBG(1);  // a new music before the old one stopped: the stop is forgotten
    EXPECT_FALSE(s.isStopBg);
    // Clip 1 lasts 5 seconds, so this passes the wakes at 5 and 10; a stop request still standing
    // would have ended the music by then.
    rig.RunTo(12);
    EXPECT_TRUE(rig.musicPlaying());

    // Starting music twice leaves one watcher, timed from the second start.
    s.PlayBG(0);  // t = 12, wakes at 14, 16, ...
    rig.RunTo(13);
    s.PlayBG(0);  // t = 13, wakes at 15, 17, ...
    rig.RunTo(13.5);
    s.StopBG();
    // Lies between the two possible wakes, 14 for the first watcher and 15 for the second.
    rig.RunTo(14.4);
    EXPECT_TRUE(rig.musicPlaying());  // a second watcher would have stopped it at 14
    rig.RunTo(15.2);
    EXPECT_FALSE(rig.musicPlaying());
}

TEST(SoundManager, WatcherRunsOnRealTimeEvenWhenTheGameIsPaused) {
    Rig rig;
    SoundManager& s = rig.Make();
    // A time scale of zero freezes game time, so a watcher counting scaled seconds would never
    // reach the end of the 2-second clip.
    engine::Time::setTimeScale(0);
    s.PlayBG(0);
    s.StopBG();
    rig.RunTo(2.2);
    EXPECT_FALSE(rig.musicPlaying());
    // Set back by hand so that the pause is not left behind for the tests that follow.
    engine::Time::setTimeScale(1);
}

TEST(SoundManager, MuteAndUnmuteBothSources) {
    Rig rig;
    SoundManager& s = rig.Make();
    s.MuteUnmuteAudio(true);
    EXPECT_TRUE(rig.device.muted[0]);
    EXPECT_TRUE(rig.device.muted[1]);
    EXPECT_FALSE(s.isON);
    s.PlaySFX(0);
    EXPECT_EQ(rig.device.EffectPlays(), 0);
    s.MuteUnmuteAudio(false);
    EXPECT_FALSE(rig.device.muted[0]);
    EXPECT_FALSE(rig.device.muted[1]);
    EXPECT_TRUE(s.isON);
    // The same call as before the unmute, now counted: the effect refused while muted is not made
    // up for later.
    s.PlaySFX(0);
    EXPECT_EQ(rig.device.EffectPlays(), 1);
}

// The setting is changed behind the manager's back and takes effect when ApplySoundSetting reads
// it again. Only "ON" lifts the mute; an unreadable value counts as off.
TEST(SoundManager, ApplyingTheSettingKeepsAMutedPlayerMuted) {
    struct Case {
        const char* setting;
        bool muted;
    } cases[] = {{"ON", false}, {"OFF", true}, {"garbage", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Rig rig;
        SoundManager& s = rig.Make();
        // The result screen mutes; later the player's setting is what it is.
        s.MuteUnmuteAudio(true);
        rig.prefs->SetString("SFX", c.setting);
        s.ApplySoundSetting();  // a lobby start
        EXPECT_EQ(rig.device.muted[0], c.muted);
        EXPECT_EQ(rig.device.muted[1], c.muted);
        EXPECT_EQ(s.isON, !c.muted);
    }
}

// The preferences pointer may be null, both when the manager is made and when the setting is
// applied again.
TEST(SoundManager, WithoutPreferencesSoundIsOn) {
    engine::Runtime runtime;
    RecordingDevice device;
    SoundManager s(device, nullptr, Music(), Effects());
    EXPECT_TRUE(s.isON);
    s.ApplySoundSetting();
    EXPECT_FALSE(device.muted[1]);
}

TEST(SoundManager, DestroyedManagerLeavesNoWatcherBehind) {
    Rig rig;
    rig.Make().PlayBG(0);
    rig.sound.reset();  // the device is told to stop; the watcher is dropped
    EXPECT_FALSE(rig.musicPlaying());
    rig.RunTo(6);  // a stale watcher would touch the destroyed manager here
    EXPECT_FALSE(rig.musicPlaying());
}

TEST(SoundManager, SilentDeviceKeepsTheGameGoing) {
    engine::Runtime runtime;
    auto device = MakeSilentAudioDevice();
    // Must exist before the manager, whose constructor writes the line looked for below.
    engine::log::Capture capture;
    SoundManager s(*device, nullptr, Music(), Effects());
    EXPECT_TRUE(capture.Contains("no audio device"));
    s.PlayBG(0);
    s.PlaySFX(17);
    s.MuteUnmuteAudio(true);
    EXPECT_TRUE(device->IsMuted(AudioSource::Music));
    // One long frame of 3 seconds passes the end of the 2-second clip, so the watcher also gets
    // its turn with this device.
    runtime.Frame(3.f);
}

TEST(SoundManager, GeneratedClipsFillBothLists) {
    engine::Runtime runtime;
    RecordingDevice device;
    // Without clip lists the manager supplies its own clips, and the named numbers have to fit
    // them: click, racket hit and bounce must sit at the places the constants give.
    SoundManager s(device, nullptr);
    ASSERT_EQ(s.BGCount(), 2);
    ASSERT_GE(s.SFXCount(), 19);
    EXPECT_EQ(s.SFX(SoundManager::kClick).name, "click");
    EXPECT_EQ(s.SFX(SoundManager::kRacketHit).name, "racket hit");
    EXPECT_EQ(s.SFX(SoundManager::kBounce).name, "bounce");
    EXPECT_GT(s.BG(SoundManager::kMatchMusic).length(), 10.f);
}

namespace {
// Plays every effect and every music of the manager once.
void PlayEverything(SoundManager& s) {
    for (int i = 0; i < s.SFXCount(); ++i) s.PlaySFX(i);
    for (int i = 0; i < s.BGCount(); ++i) s.PlayBG(i);
}
}  // namespace

TEST(SoundManager, SilentDeviceGetsNoSoundSynthesised) {
    engine::Runtime runtime;
    auto device = MakeSilentAudioDevice();
    // The counter is not tied to one manager, so only the difference between two readings means
    // something.
    const std::uint64_t before = ClipsSynthesised();
    {
        SoundManager s(*device, nullptr);
        PlayEverything(s);
        EXPECT_TRUE(device->IsPlaying(AudioSource::Music));
        EXPECT_EQ(s.timesPlayed(SoundManager::kRacketHit), 1);
        // The music's watcher still keeps the music's own length.
        const float length = s.BG(s.BGCount() - 1).length();
        ASSERT_GT(length, 10.f);
        // Asked for straight after the start, yet the music has to play on to its full length.
        // That length comes from the clip source, with no samples made.
        s.StopBG();
        double now = 0;
        for (; now < length - 0.1; now += 0.05) runtime.Frame(0.05f);
        EXPECT_TRUE(device->IsPlaying(AudioSource::Music));
        for (; now < length + 0.1; now += 0.05) runtime.Frame(0.05f);
        EXPECT_FALSE(device->IsPlaying(AudioSource::Music));
    }
    EXPECT_EQ(ClipsSynthesised(), before);
}

TEST(SoundManager, PlayingDeviceGetsEverySoundMadeOnce) {
    engine::Runtime runtime;
    RecordingDevice device;
    const std::uint64_t before = ClipsSynthesised();
    std::vector<std::string> expected;
    {
        SoundManager s(device, nullptr);
        for (int i = 0; i < s.SFXCount(); ++i) expected.push_back(s.SFX(i).name);
        for (int i = 0; i < s.BGCount(); ++i) expected.push_back(s.BG(i).name);
        // Some clips the worker made already, the rest the plays make; frames
        // hand over whatever was made in between.
        runtime.Frame(0.02f);
        PlayEverything(s);
        // The second round must start every clip again from what was already made; the checks on
        // the counter and the names below would show a clip made or loaded twice.
        PlayEverything(s);
        runtime.Frame(0.02f);
        // Every play started its own clip, made in full.
        ASSERT_EQ(device.plays.size(), 2 * expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(device.NameOf(device.plays[i]), expected[i]);
        for (std::size_t i = 0; i < device.names.size(); ++i) {
            SCOPED_TRACE(device.names[i]);
            EXPECT_GT(device.sampleCounts[i], 0u);
            // Finds the clip's place by its name, which must be unique. Places below SFXCount are
            // effects and the rest music, counted from zero again: with 19 effects, place 20 would
            // be music 1.
            const int id = static_cast<int>(
                std::find(expected.begin(), expected.end(), device.names[i]) - expected.begin());
            const ClipSource& source = id < s.SFXCount() ? s.SFX(id) : s.BG(id - s.SFXCount());
            EXPECT_FLOAT_EQ(device.lengths[i], source.length());
        }
    }
    // Read after the manager is gone, so work finished up to its end is included.
    EXPECT_EQ(ClipsSynthesised() - before, expected.size());
    std::vector<std::string> loaded = device.names;
    // The order of loading depends on how the worker and the plays interleave, so both lists are
    // sorted first. A clip loaded twice would still make them differ.
    std::sort(loaded.begin(), loaded.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(loaded, expected);  // each clip handed over once
}
