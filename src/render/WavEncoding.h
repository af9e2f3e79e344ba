#pragma once
// A clip as the bytes of a PCM WAV file (16-bit), so the mixer can load our
// synthesised clips from memory and convert them to the device's format.

#include <cstdint>
#include <vector>

#include "services/AudioDevice.h"

namespace render {

// Sound reaches the platform through the game's audio interface.
using audio::AudioClip;
using audio::AudioDevice;
using audio::AudioSource;
using audio::MakeSilentAudioDevice;

std::vector<std::uint8_t> EncodeWav(const AudioClip& clip);

}  // namespace render
