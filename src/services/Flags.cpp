/*
 * Reduces a flag address, a bare code or a locale name to a two-letter lower-case code and builds
 * the sprite name from it. Whatever does not reduce to exactly two letters becomes an empty code,
 * which the sprite functions turn into the neutral flag. A robot has no country, so its flag is
 * picked by a hash of its avatar's key.
 */
#include "services/Flags.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "core/GS.h"

namespace flags {

namespace {

std::string TwoLetters(std::string_view text) {
    if (text.size() != 2) return "";
    std::string code;
    for (char c : text) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return "";
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

}  // namespace

std::string CodeOf(std::string_view flag) {
    if (flag.substr(0, kPrefix.size()) == kPrefix) flag.remove_prefix(kPrefix.size());
    // "images/flags/IN.png" becomes "IN.png" here, "IN" at the dot below and "in" in TwoLetters.
    if (auto slash = flag.find_last_of('/'); slash != std::string_view::npos)
        flag.remove_prefix(slash + 1);
    if (auto dot = flag.find('.'); dot != std::string_view::npos) flag = flag.substr(0, dot);
    return TwoLetters(flag);
}

std::string CodeOfLocale(std::string_view locale) {
    // language[_TERRITORY][.codeset][@modifier]
    auto underscore = locale.find('_');
    if (underscore == std::string_view::npos) return "";
    std::string_view territory = locale.substr(underscore + 1);
    // "en_GB.UTF-8" leaves "GB.UTF-8", cut to "GB"; with neither mark, find_first_of gives npos
    // and the whole rest stays.
    territory = territory.substr(0, territory.find_first_of(".@"));
    return TwoLetters(territory);
}

std::string Sprite(std::string_view flag) {
    std::string code = CodeOf(flag);
    // The code is not looked up in kDrawn: "zz" gives "flag/zz".
    return code.empty() ? std::string(kNeutral) : std::string(kPrefix) + code;
}

std::string PlayerSprite() {
    if (GS::Inst && !CodeOf(GS::Inst->userInfo.Country_flag).empty())
        return Sprite(GS::Inst->userInfo.Country_flag);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string code = CodeOfLocale(value);
        // The first variable that is set decides, even when it names no country: LC_ALL=C gives
        // the neutral flag whatever LANG says.
        return code.empty() ? std::string(kNeutral) : std::string(kPrefix) + code;
    }
    return std::string(kNeutral);
}

std::string RobotSprite(const Picture& robotAvatar) {
    // FNV-1a of the avatar's key: the same robot always carries the same flag.
    std::uint32_t hash = 2166136261u;
    for (char c : robotAvatar.key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // The pick depends on the table's order and size, so editing kDrawn can change the flag a
    // robot carries.
    return std::string(kPrefix) + std::string(kDrawn[hash % kDrawn.size()]);
}

}  // namespace flags
