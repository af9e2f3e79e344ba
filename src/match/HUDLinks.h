#pragma once
// Where the match overlay and the screens drawn over the match (the result
// and the pause screen) reach the services that live above the match:
// sound, the game server, full-screen ads, picture loading, the connectivity
// watch and the maintenance timer, plus the two lifecycle screens the overlay
// opens. The application (or the match scene that assembles the screens)
// sets them; an unset link is a quiet "not there": no sound, no message, no
// ad, the default picture, and the game goes on. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "core/Picture.h"
#include "engine/Json.h"

class IMGLoader;

namespace engine::ui {
class Node;
}

// The pause screen as the overlay drives it.
class IPauseScreen {
  public:
    virtual ~IPauseScreen() = default;
    // Shows the pause screen and slides it in (true), or slides it out (false).
    virtual void MovePauseScreen(bool in) = 0;
};

// The result screen's online entry (the stored result of an "HTHR").
class IResultScreen {
  public:
    virtual ~IResultScreen() = default;
    virtual void OnCheckFinalStatus(const engine::Json& status) = 0;
    // A result is on screen: the match is over and is not paused any more.
    virtual bool shown() const { return false; }
};

struct HUDLinks {
    // ---- sound (effect 0 is the click, music 0 the match's) ----------------
    static inline std::function<void(int)> PlayBG;
    static inline std::function<void()> StopBG;
    static inline std::function<void(int)> PlaySFX;
    static inline std::function<void()> StopSFX;
    static inline std::function<void(bool)> MuteUnmuteAudio;

    // ---- the game server: one message envelope {"en", "data"} --------------
    static inline std::function<void(const engine::Json&)> SendData;

    // ---- full-screen ads ------------------------------------------------------
    static inline std::function<void()> LoadInterstial;  // load one for a later break
    static inline std::function<void()> ShowInterstitial;

    // ---- connectivity ------------------------------------------------------------
    // Unset: the device's network reachability.
    static inline std::function<bool()> IsInternetConnection;
    // Replaces the connectivity watch's last response time (tests); unset:
    // NetworkCheck's measurement.
    static inline std::function<float()> RespTime;

    // ---- pictures ---------------------------------------------------------------
    // Replaces the picture loading of ShowPicture (tests); unset: the slot's
    // own loader.
    static inline std::function<void(engine::ui::Node& node, const std::string& url, bool offline)>
        LoadPicture;

    // ---- screens of the match scene ------------------------------------------------
    static inline IPauseScreen* pause = nullptr;
    static inline IResultScreen* result = nullptr;

    // ---- calls with their defaults --------------------------------------------------
    static void Click() { Sfx(0); }
    static void Sfx(int clip) {
        if (PlaySFX) PlaySFX(clip);
    }
    static void Music(int clip) {
        if (PlayBG) PlayBG(clip);
    }
    static void StopMusic() {
        if (StopBG) StopBG();
    }
    static void StopEffects() {
        if (StopSFX) StopSFX();
    }
    static void Mute(bool tag) {
        if (MuteUnmuteAudio) MuteUnmuteAudio(tag);
    }
    static void Ad() {
        if (ShowInterstitial) ShowInterstitial();
    }
    static void PreloadAd() {
        if (LoadInterstial) LoadInterstial();
    }
    static bool Online();
    static float ResponseTime();
    // Sends {"en": code, "data": data} through SendData, else through the
    // game's request path to the socket session (ServerRequests).
    static void Send(std::string_view code, const engine::Json& data);
    // Shows the picture at `url` in a picture slot (`offline`: the loader may
    // show its kept copy first). An address of a built-in avatar
    // ("images/user_avatar/7.png") shows the painted avatar without a download.
    static void ShowPicture(IMGLoader& slot, const std::string& url, bool offline);
    // A picture the game holds (Picture::key; empty: the default avatar).
    static void ShowPicture(IMGLoader& slot, const Picture& picture);
    // The painted avatar for an address such as "images/user_avatar/7.png"
    // or "Useravtar/7"; "" when the address names none.
    static std::string AvatarSprite(std::string_view url);

    static void Clear();
};
