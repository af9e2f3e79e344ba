// The SDL_mixer device on SDL's dummy audio driver (no sound card needed), and
// the fall-back to silence when no driver works.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Log.h"
#include "render/MixerAudioDevice.h"
#include "services/SoundSynth.h"

using namespace render;
using namespace audio;

namespace {
// Selects an SDL audio driver through the environment for as long as the object lives. It must
// exist before the device is opened, because SDL reads the variable when audio starts. Declared
// first in a test, it is also destroyed last, after the device.
class DriverScope {
  public:
    explicit DriverScope(const char* driver) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~DriverScope() {
        // old_ stays empty when the variable was not set, and then it is removed again.
        if (old_.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    }

  private:
    std::string old_;
};
}  // namespace

TEST(MixerAudioDevice, PlaysStopsAndMutesOnTheDummyDriver) {
    DriverScope driver("dummy");
    auto device = OpenMixerAudioDevice();
    if (!device->available()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    // Clips in the mixer's own format are played in place, others converted.
    for (int rate : {kSynthRate, 22050}) {
        SCOPED_TRACE(rate);
        // Both clips are made at the rate under test, so each pass takes a single path, in place
        // or converted.
        AudioDevice::ClipHandle effect = device->Load(MakeEffectClips(rate)[0]);
        AudioDevice::ClipHandle loop = device->Load(MakeMusicLoop(1, rate));
        ASSERT_NE(effect, AudioDevice::kNoClip);
        ASSERT_NE(loop, AudioDevice::kNoClip);
        // Nothing stops the sources between the passes, so the second rate's clips are played on
        // sources that have already been given one.
        device->Play(AudioSource::Music, loop, true);
        device->Play(AudioSource::Effects, effect, false);
        EXPECT_TRUE(device->IsPlaying(AudioSource::Music));
        EXPECT_TRUE(device->IsPlaying(AudioSource::Effects));
    }
    auto clips = MakeEffectClips(22050);
    // From here the two sources mix rates: the hit is at 22050 and the music at kSynthRate.
    AudioDevice::ClipHandle hit = device->Load(clips[17]);
    AudioDevice::ClipHandle music = device->Load(MakeMusicLoop(1, kSynthRate));

    device->Play(AudioSource::Music, music, true);
    device->Play(AudioSource::Effects, hit, false);
    EXPECT_TRUE(device->IsPlaying(AudioSource::Music));
    EXPECT_TRUE(device->IsPlaying(AudioSource::Effects));
    device->SetMuted(AudioSource::Music, true);
    EXPECT_TRUE(device->IsMuted(AudioSource::Music));
    // Muting belongs to one source and must not spill over to the other.
    EXPECT_FALSE(device->IsMuted(AudioSource::Effects));
    device->Stop(AudioSource::Music);
    EXPECT_FALSE(device->IsPlaying(AudioSource::Music));
    // A handle the device never gave stops the source instead of crashing.
    device->Play(AudioSource::Effects, 99, false);
    EXPECT_FALSE(device->IsPlaying(AudioSource::Effects));
}

TEST(MixerAudioDevice, EmptyClipIsRefused) {
    DriverScope driver("dummy");
    auto device = OpenMixerAudioDevice();
    if (!device->available()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    // The capture has to be alive before Load, since the refusal is logged during that call.
    engine::log::Capture capture;
    EXPECT_EQ(device->Load(AudioClip{}), AudioDevice::kNoClip);
    EXPECT_TRUE(capture.Contains("empty"));
}

TEST(MixerAudioDevice, MissingDriverFallsBackToSilence) {
    DriverScope driver("no-such-driver");
    // Here the message comes from the opening itself, so the capture precedes it.
    engine::log::Capture capture;
    auto device = OpenMixerAudioDevice();
    // Opening gives an object even on failure; callers ask available() instead of testing for
    // null.
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->available());
    EXPECT_TRUE(capture.Contains("silent"));
    // The silent device still takes every call.
    auto h = device->Load(MakeEffectClips()[0]);
    device->Play(AudioSource::Effects, h, false);
    // The mute flag is remembered even though nothing can sound.
    device->SetMuted(AudioSource::Effects, true);
    EXPECT_TRUE(device->IsMuted(AudioSource::Effects));
}
