#include "services/SoundManager.h"

#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/services/Preferences.h"
#include "services/SoundSynth.h"

namespace audio {

namespace {
constexpr const char* kSettingKey = "SFX";
constexpr const char* kWatcher = "MusicWatcher";
}  // namespace

SoundManager::SoundManager(AudioDevice& device, engine::Preferences* prefs,
                           std::vector<AudioClip> music, std::vector<AudioClip> effects)
    : device_(device), prefs_(prefs), bg_(std::move(music)), sfx_(std::move(effects)) {
    if (prefs_ && !prefs_->HasKey(kSettingKey)) prefs_->SetString(kSettingKey, "ON");
    LoadClips();
    // The setting counts from the first frame: muted sources with sound off.
    ApplySoundSetting();
    if (!device_.available())
        engine::log::Info("SoundManager: no audio device, the game is silent");
}

SoundManager::SoundManager(AudioDevice& device, engine::Preferences* prefs)
    : SoundManager(device, prefs, MakeMusicClips(), MakeEffectClips()) {}

SoundManager::~SoundManager() {
    if (engine::Runtime::Inst) engine::CancelInvoke(*this);
    device_.Stop(AudioSource::Music);
    device_.Stop(AudioSource::Effects);
}

void SoundManager::LoadClips() {
    auto load = [&](const std::vector<AudioClip>& clips,
                    std::vector<AudioDevice::ClipHandle>& out) {
        out.clear();
        for (const AudioClip& c : clips) {
            AudioDevice::ClipHandle h = device_.Load(c);
            if (h == AudioDevice::kNoClip)
                engine::log::Warning("SoundManager: clip \"" + c.name + "\" could not be loaded");
            out.push_back(h);
        }
    };
    load(bg_, bgHandles_);
    load(sfx_, sfxHandles_);
}

bool SoundManager::SettingIsOn() const {
    return !prefs_ || prefs_->GetString(kSettingKey, "ON") == "ON";
}

void SoundManager::PlayBG(int clipID) {
    if (clipID < 0 || clipID >= static_cast<int>(bg_.size())) {
        engine::log::Warning("SoundManager: no music clip " + std::to_string(clipID));
        return;
    }
    currentMusic_ = clipID;
    isStopBg = false;
    device_.Play(AudioSource::Music, bgHandles_[static_cast<std::size_t>(clipID)], true);
    if (!engine::Runtime::Inst) return;
    // One watcher for the music: a new PlayBG replaces the old one.
    engine::CancelInvoke(*this, kWatcher);
    WatchMusic();
}

void SoundManager::WatchMusic() {
    if (currentMusic_ < 0) return;
    float wait = bg_[static_cast<std::size_t>(currentMusic_)].length();
    if (wait <= 0) wait = 1.f;  // an empty clip must not make the watcher spin
    engine::Invoke(
        *this, kWatcher, wait,
        [this] {
            if (isStopBg) {
                isStopBg = false;
                device_.Stop(AudioSource::Music);
                return;
            }
            WatchMusic();
        },
        engine::TimeKind::Real);
}

bool SoundManager::musicWatcherRunning() const {
    return engine::Runtime::Inst && engine::IsInvoking(*this, kWatcher);
}

void SoundManager::StopBG() {
    isStopBg = true;
}

void SoundManager::PlaySFX(int clipID) {
    if (!isON) return;
    if (clipID < 0 || clipID >= static_cast<int>(sfx_.size())) {
        engine::log::Warning("SoundManager: no effect clip " + std::to_string(clipID));
        return;
    }
    device_.Play(AudioSource::Effects, sfxHandles_[static_cast<std::size_t>(clipID)], false);
    if (sfxPlays_.size() < sfx_.size()) sfxPlays_.resize(sfx_.size());
    ++sfxPlays_[static_cast<std::size_t>(clipID)];
}

int SoundManager::timesPlayed(int clipID) const {
    if (clipID < 0 || clipID >= static_cast<int>(sfxPlays_.size())) return 0;
    return sfxPlays_[static_cast<std::size_t>(clipID)];
}

void SoundManager::StopSFX() {
    device_.Stop(AudioSource::Effects);
}

void SoundManager::MuteUnmuteAudio(bool tag) {
    device_.SetMuted(AudioSource::Music, tag);
    device_.SetMuted(AudioSource::Effects, tag);
    isON = !tag;
}

void SoundManager::ApplySoundSetting() {
    MuteUnmuteAudio(!SettingIsOn());
}

}  // namespace audio
