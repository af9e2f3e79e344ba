#pragma once
// The game's music and sound effects on two sources, one for each. It lives
// for the whole process (SoundManager::Inst) and honours the player's sound
// setting, the preference "SFX" ("ON" or "OFF"):
//   - from creation on: "OFF" means both sources are muted and no effect
//     plays, from the first frame;
//   - MuteUnmuteAudio(tag) mutes (true) or unmutes (false) both sources;
//   - ApplySoundSetting() mutes or unmutes by the stored setting; a lobby
//     start calls it, so a player who switched sound off is not switched
//     back on by going back to the lobby.
// Music loops on its source. One watcher follows it on real time: it wakes
// after each clip length, and stops the music there when StopBG() was asked
// for. PlayBG restarts the watcher and forgets an earlier StopBG.
//
// The clips come from a ClipLibrary: nothing is synthesised for the silent
// device, and a device that plays gets each clip made once in the background.
//
// No SDL here: the sound reaches the platform through an AudioDevice.

#include <vector>

#include "engine/Object.h"
#include "services/AudioDevice.h"
#include "services/ClipLibrary.h"

namespace engine {
class Preferences;
}

namespace audio {

class SoundManager : public engine::Object, public engine::Singleton<SoundManager> {
  public:
    // Effect numbers the game uses.
    static constexpr int kClick = 0;
    static constexpr int kRacketHit = 17;
    static constexpr int kBounce = 18;
    // Music numbers: 0 the match music (started by the match HUD), 1 the lobby's.
    static constexpr int kMatchMusic = 0;
    static constexpr int kLobbyMusic = 1;

    // `device` must outlive the manager. `prefs` may be null (no store: sound on).
    SoundManager(AudioDevice& device, engine::Preferences* prefs, std::vector<ClipSource> music,
                 std::vector<ClipSource> effects);
    // With clips that are made already.
    SoundManager(AudioDevice& device, engine::Preferences* prefs, std::vector<AudioClip> music,
                 std::vector<AudioClip> effects);
    // With the clips our synthesiser makes.
    SoundManager(AudioDevice& device, engine::Preferences* prefs);
    ~SoundManager() override;

    void PlayBG(int clipID);
    void StopBG();
    void PlaySFX(int clipID);
    void StopSFX();
    void MuteUnmuteAudio(bool tag);
    void ApplySoundSetting();

    // Effects may play.
    bool isON = true;
    // The watcher stops the music when it next wakes.
    bool isStopBg = false;

    // How many times each effect was started since the manager was made (the
    // automation's state reports the match's hit and bounce counts).
    int timesPlayed(int clipID) const;

    // Names and lengths of the music and the effects, by clip number.
    int BGCount() const { return bgCount_; }
    int SFXCount() const { return clips_.size() - bgCount_; }
    const ClipSource& BG(int clipID) const { return clips_.source(SFXCount() + clipID); }
    const ClipSource& SFX(int clipID) const { return clips_.source(clipID); }
    int currentMusic() const { return currentMusic_; }
    bool musicWatcherRunning() const;

  private:
    void WatchMusic();
    bool SettingIsOn() const;

    AudioDevice& device_;
    engine::Preferences* prefs_;
    int bgCount_;  // before clips_: it counts the music handed to clips_
    // The effects first (the click is wanted soonest), then the music.
    ClipLibrary clips_;
    std::vector<int> sfxPlays_;
    int currentMusic_ = -1;
};

}  // namespace audio
