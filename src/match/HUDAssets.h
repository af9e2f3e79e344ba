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
    // Painted recipes the front end has: a star while the sound is on, a plain
    // disc while it is off.
    static constexpr const char* kSoundOn = "icon/star";
    static constexpr const char* kSoundOff = "ui/circle";

    HUDAssets() = default;
    explicit HUDAssets(SwingIcons sound) : SoundSprite(std::move(sound)) {}

    SwingIcons SoundSprite{kSoundOn, kSoundOff};
};
