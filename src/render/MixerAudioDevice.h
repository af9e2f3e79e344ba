#pragma once
// The audio device on SDL2_mixer: one mixer channel for the music, one for the
// effects. Opening it never fails the game: without a sound device it hands
// back the silent device after one log line.

#include <memory>

#include "services/AudioDevice.h"

namespace render {

// Sound reaches the platform through the game's audio interface.
using audio::AudioClip;
using audio::AudioDevice;
using audio::AudioSource;
using audio::MakeSilentAudioDevice;

std::unique_ptr<AudioDevice> OpenMixerAudioDevice();

}  // namespace render
