#pragma once
// Sprites of the match overlay: the pair of the pause screen's sound button,
// Normal (sound on) and Selected (sound off). Lives with the match scene
// (HUDAssets::Inst).

#include <string>

#include "engine/Object.h"

struct SwingIcons {
    std::string Normal;
    std::string Selected;
};

class HUDAssets : public engine::Object, public engine::Singleton<HUDAssets> {
  public:
    // Painted recipes the front end has: a loudspeaker with sound waves while
    // the sound is on, a loudspeaker with a cross while it is off.
    static constexpr const char* kSoundOn = "icon/sound_on";
    static constexpr const char* kSoundOff = "icon/sound_off";

    HUDAssets() = default;
    explicit HUDAssets(SwingIcons sound) : SoundSprite(std::move(sound)) {}

    SwingIcons SoundSprite{kSoundOn, kSoundOff};
};
