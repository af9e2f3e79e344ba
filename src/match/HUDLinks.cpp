/*
 * Gives the overlay's calls a default when no link is set: connectivity, response time, sending
 * and pictures fall back to the engine, the network watch, the request path and the slot's own
 * loader. With no LoadPicture link, built-in avatar addresses turn into painted sprites before the
 * loader is asked to fetch anything.
 */
#include "match/HUDLinks.h"

#include <cctype>

#include "engine/Log.h"
#include "engine/graph/TextureNames.h"
#include "engine/services/Network.h"
#include "engine/ui/Node.h"
#include "net/NetworkCheck.h"
#include "services/IMGLoader.h"
#include "ui/ServerRequests.h"

namespace {

// The number that ends the last path step before its extension: ".../7.png" -> 7.
int TrailingNumber(std::string_view url) {
    std::size_t slash = url.find_last_of('/');
    std::string_view last = slash == std::string_view::npos ? url : url.substr(slash + 1);
    // The first dot ends the name, so "7.png" and "7.min.png" both leave "7".
    std::size_t dot = last.find('.');
    if (dot != std::string_view::npos) last = last.substr(0, dot);
    // At most four digits keeps n at 9999 or below, so the sum below cannot overflow; 0 stands for
    // no number.
    if (last.empty() || last.size() > 4) return 0;
    int n = 0;
    for (char c : last) {
        // isdigit is undefined for negative values, which a plain char may hold, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

bool HUDLinks::Online() {
    if (IsInternetConnection) return IsInternetConnection();
    return engine::Network::IsReachable();
}

float HUDLinks::ResponseTime() {
    return RespTime ? RespTime() : NetworkCheck::RespTime;
}

void HUDLinks::Send(std::string_view code, const engine::Json& data) {
    engine::Json envelope = engine::Json::object();
    envelope["en"] = std::string(code);
    envelope["data"] = data;
    if (SendData)
        SendData(envelope);
    else
        ServerRequests::Send(envelope);
}

std::string HUDLinks::AvatarSprite(std::string_view url) {
    const bool avatarPath = url.find("user_avatar") != std::string_view::npos ||
                            url.find("Useravtar") != std::string_view::npos;
    if (!avatarPath) return "";
    int n = TrailingNumber(url);
    // Numbers outside 1 to 19 have no painted avatar here: "user_avatar/20.png" gives "" and goes
    // on as an ordinary address.
    if (n < 1 || n > 19) return "";
    return engine::graph::textures::Avatar(n);
}

void HUDLinks::ShowPicture(IMGLoader& slot, const std::string& url, bool offline) {
    if (LoadPicture) {
        // The replacement takes over even when the slot has no icon; then nothing is loaded.
        if (engine::ui::Node* icon = slot.icon()) LoadPicture(*icon, url, offline);
        return;
    }
    std::string sprite = AvatarSprite(url);
    if (!sprite.empty())
        slot.LoadIMG(Picture{sprite});
    else if (url.empty())
        slot.LoadIMG(Picture{});
    else
        slot.LoadIMG(url, offline);
}

void HUDLinks::ShowPicture(IMGLoader& slot, const Picture& picture) {
    std::string sprite = AvatarSprite(picture.key);
    slot.LoadIMG(sprite.empty() ? picture : Picture{sprite});
}

void HUDLinks::Clear() {
    PlayBG = nullptr;
    StopBG = nullptr;
    PlaySFX = nullptr;
    StopSFX = nullptr;
    MuteUnmuteAudio = nullptr;
    SendData = nullptr;
    LoadInterstial = nullptr;
    ShowInterstitial = nullptr;
    IsInternetConnection = nullptr;
    RespTime = nullptr;
    LoadPicture = nullptr;
    pause = nullptr;
    result = nullptr;
}
