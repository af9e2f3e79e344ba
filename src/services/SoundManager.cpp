/*
 * Plays one looping music track and short effects through two device sources, both muted or
 * unmuted by a stored preference. Music and effects share one clip library with the effects in
 * front, so a music number is shifted by the effect count before it reaches the library. A
 * repeating real-time timer follows the music: StopBG raises a flag, and the timer stops the
 * source when it next wakes. Playing music again clears the flag and restarts the timer.
 */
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

// An effect's number is also its index here, while music m lands at the effect count plus m;
// PlayBG and BG() rely on this order.
std::vector<ClipSource> EffectsThenMusic(std::vector<ClipSource> effects,
                                         std::vector<ClipSource> music) {
    for (ClipSource& m : music) effects.push_back(std::move(m));
    return effects;
}

std::vector<ClipSource> Ready(std::vector<AudioClip> clips) {
    std::vector<ClipSource> out;
    for (AudioClip& c : clips) out.push_back(ClipSource::Ready(std::move(c)));
    return out;
}
}  // namespace

SoundManager::SoundManager(AudioDevice& device, engine::Preferences* prefs,
                           std::vector<ClipSource> music, std::vector<ClipSource> effects)
    : device_(device),
      prefs_(prefs),
      bgCount_(static_cast<int>(music.size())),
      clips_(device, EffectsThenMusic(std::move(effects), std::move(music))) {
    // Written only when the key is absent, so a stored "OFF" survives the next start.
    if (prefs_ && !prefs_->HasKey(kSettingKey)) prefs_->SetString(kSettingKey, "ON");
    // The setting counts from the first frame: muted sources with sound off.
    ApplySoundSetting();
    if (!device_.available())
        engine::log::Info("SoundManager: no audio device, the game is silent");
    // Clips made in the background reach the device between frames, so that
    // a first play seldom has to hand one over.
    if (engine::Runtime::Inst && !clips_.LoadMade())
        engine::OnUpdate(*this, [this] {
            if (clips_.LoadMade()) engine::RemoveFrameCallbacks(*this);
        });
}

SoundManager::SoundManager(AudioDevice& device, engine::Preferences* prefs,
                           std::vector<AudioClip> music, std::vector<AudioClip> effects)
    : SoundManager(device, prefs, Ready(std::move(music)), Ready(std::move(effects))) {}

SoundManager::SoundManager(AudioDevice& device, engine::Preferences* prefs)
    : SoundManager(device, prefs, MusicSources(), EffectSources()) {}

SoundManager::~SoundManager() {
    // The timer and the frame callback capture this, so both are removed before the object goes.
    if (engine::Runtime::Inst) {
        engine::CancelInvoke(*this);
        engine::RemoveFrameCallbacks(*this);
    }
    device_.Stop(AudioSource::Music);
    device_.Stop(AudioSource::Effects);
}

// Without a store sound is on; with one, a value other than exactly "ON" counts as off.
bool SoundManager::SettingIsOn() const {
    return !prefs_ || prefs_->GetString(kSettingKey, "ON") == "ON";
}

void SoundManager::PlayBG(int clipID) {
    if (clipID < 0 || clipID >= BGCount()) {
        engine::log::Warning("SoundManager: no music clip " + std::to_string(clipID));
        return;
    }
    currentMusic_ = clipID;
    // A stop still pending from StopBG would otherwise end the new track at the watcher's first
    // wake.
    isStopBg = false;
    // With the synthesiser's 19 effects, lobby music 1 is library clip 20.
    device_.Play(AudioSource::Music, clips_.Handle(SFXCount() + clipID), true);
    if (!engine::Runtime::Inst) return;
    // One watcher for the music: a new PlayBG replaces the old one.
    engine::CancelInvoke(*this, kWatcher);
    WatchMusic();
}

// Arms one timer for a clip length and arms it again at each wake until a stop is pending. The
// 8-bar match music at 72 beats a minute lasts 32 * 60 / 72, about 26.7 s, so StopBG can take that
// long to be heard.
void SoundManager::WatchMusic() {
    if (currentMusic_ < 0) return;
    float wait = BG(currentMusic_).length();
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
    // Tested before the number, so with sound off a bad number is not logged and no play is
    // counted.
    if (!isON) return;
    if (clipID < 0 || clipID >= SFXCount()) {
        engine::log::Warning("SoundManager: no effect clip " + std::to_string(clipID));
        return;
    }
    device_.Play(AudioSource::Effects, clips_.Handle(clipID), false);
    if (sfxPlays_.size() < static_cast<std::size_t>(SFXCount()))
        sfxPlays_.resize(static_cast<std::size_t>(SFXCount()));
    ++sfxPlays_[static_cast<std::size_t>(clipID)];
}

int SoundManager::timesPlayed(int clipID) const {
    if (clipID < 0 || clipID >= static_cast<int>(sfxPlays_.size())) return 0;
    return sfxPlays_[static_cast<std::size_t>(clipID)];
}

void SoundManager::StopSFX() {
    device_.Stop(AudioSource::Effects);
}

// Leaves the stored preference alone, so ApplySoundSetting can return to it later. PlayBG does not
// look at isON: music started while muted still runs its watcher.
void SoundManager::MuteUnmuteAudio(bool tag) {
    device_.SetMuted(AudioSource::Music, tag);
    device_.SetMuted(AudioSource::Effects, tag);
    isON = !tag;
}

void SoundManager::ApplySoundSetting() {
    MuteUnmuteAudio(!SettingIsOn());
}

}  // namespace audio
