/*
 * Decides which picture each side shows and turns numbers, addresses and Pictures into sprite
 * keys. Player tries its sources in order and ends at PlayerNumber, so it has an answer even while
 * GS::Inst is null. DrawRobot starts from that answer to choose a contrasting opponent. IsBuiltIn
 * checks the key format that NumberOf and FromAddress rely on.
 */
#include "services/Avatars.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/GS.h"
#include "core/PreferenceKeys.h"
#include "engine/Random.h"
#include "engine/graph/TextureNames.h"
#include "services/IMGLoader.h"

namespace avatars {

std::string Sprite(int number) {
    return engine::graph::textures::Avatar(number);
}

Picture BuiltIn(int number) {
    return Picture{Sprite(number)};
}

Picture Drawn(int first, int last) {
    // Range leaves out its upper bound, hence the + 1.
    return BuiltIn(engine::Random::Range(first, last + 1));
}

namespace {

// 0 means not built in, as IsBuiltIn accepts no such number; its limit of six digits keeps
// std::stoi within range.
int NumberOf(std::string_view sprite) {
    return IsBuiltIn(sprite) ? std::stoi(std::string(sprite.substr(kPrefix.size()))) : 0;
}
}  // namespace

int PlayerNumber() {
    // The device's id is known before any screen draws the player, and stays.
    const std::string who = GS::Inst ? GS::Inst->DEVICE_ID : std::string();
    // Unsigned arithmetic wraps, as the hash needs. With an empty id the loop does nothing, and
    // 2166136261 % 8 = 5 gives avatar 18.
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : who) h = (h ^ c) * 16777619u;
    return 13 + static_cast<int>(h % 8);
}

std::string FromAddress(std::string_view url) {
    if (IsBuiltIn(url)) return std::string(url);
    if (url.find("user_avatar") == std::string_view::npos) return "";
    // ".../user_avatar/<n>.png"
    std::string_view name = url.substr(url.find_last_of('/') + 1);
    // ".../user_avatar/5.png" is now "5.png", becomes "5" and gives "Useravtar/5"; 25 is above
    // kBuiltInCount and gives the empty text.
    name = name.substr(0, name.find('.'));
    std::string sprite = std::string(kPrefix) + std::string(name);
    return IsBuiltIn(sprite) && NumberOf(sprite) <= kBuiltInCount ? sprite : "";
}

Picture Player() {
    const GS* gs = GS::Inst;
    if (gs && !gs->userInfo.PP.isDefault()) return gs->userInfo.PP;
    if (prefs::GetString(prefs::PhotoPic) == "true") {
        std::error_code ec;
        std::string kept = IMGLoader::OfflinePicturePath();
        // The error_code form does not throw on a failed lookup; a missing copy lets the next
        // source have its turn.
        if (std::filesystem::is_regular_file(kept, ec)) return Picture{kept};
    }
    if (!prefs::GetString(prefs::isselect).empty()) {
        std::string path = prefs::GetString(prefs::ImgPath);
        std::string builtIn = FromAddress(path);
        // A path that names no built-in avatar serves as the picture key itself.
        if (!path.empty()) return Picture{builtIn.empty() ? path : builtIn};
    }
    if (gs) {
        std::string given = FromAddress(gs->userInfo.PicUrl);
        if (!given.empty()) return Picture{given};
    }
    return BuiltIn(PlayerNumber());
}

Picture DrawRobot() {
    const int mine = NumberOf(SpriteFor(Player()));
    if (mine < 1) return Drawn(1, kBuiltInCount);
    // The portraits cycle through kPortraitColours backgrounds: the robot takes
    // one of another colour than the player's, each of those as likely.
    std::vector<int> others;
    // For avatar 13 the remainder is 12 % 7 = 5, which drops 6 and 13 and leaves 17 to draw from.
    for (int n = 1; n <= kBuiltInCount; ++n)
        if ((n - 1) % kPortraitColours != (mine - 1) % kPortraitColours) others.push_back(n);
    return BuiltIn(others[engine::Random::Range(0, static_cast<int>(others.size()))]);
}

std::string SpriteFor(const Picture& picture) {
    return picture.isDefault() ? Sprite(1) : picture.key;
}

bool IsBuiltIn(std::string_view sprite) {
    if (sprite.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view digits = sprite.substr(kPrefix.size());
    // Refusing a leading zero gives each number a single spelling, so keys can be compared as
    // text.
    if (digits.empty() || digits.size() > 6 || digits.front() == '0') return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace avatars
