/*
 * Looks the sound manager up at each call, so buttons work without one.
 */
#include "ui/ClickSound.h"

#include "services/SoundManager.h"

void PlayClickSound() {
    if (audio::SoundManager::Inst) audio::SoundManager::Inst->PlaySFX(audio::SoundManager::kClick);
}
