#pragma once
// Country flags as the interface shows them: the sprite "flag/<code>" for a
// two-letter country code (lower case), which the front end paints from its
// table of flag designs, and "flag/none", a neutral picture for a player whose
// country is not known. A country flag reaches the client as an address
// ("images/flags/IN.png") or as a bare code ("in"); both name the country by
// the file's name.

#include <array>
#include <string>
#include <string_view>

#include "core/Picture.h"

namespace flags {

inline constexpr std::string_view kPrefix = "flag/";
inline constexpr std::string_view kNeutral = "flag/none";

// The countries whose flags are painted, by code.
inline constexpr std::array<std::string_view, 32> kDrawn = {
    "in", "us", "gb", "de", "fr", "it", "es", "jp", "cn", "br", "ca", "au", "ru", "kr", "se", "dk",
    "no", "fi", "ch", "nl", "be", "at", "pl", "ua", "ie", "ng", "bd", "pk", "tr", "id", "ar", "mx"};

// The lower-case code a flag address or code names; empty when it names none.
std::string CodeOf(std::string_view flag);
// The country of a locale name ("en_GB.UTF-8" -> "gb"); empty for "C" or "POSIX".
std::string CodeOfLocale(std::string_view locale);

// The sprite for a flag address or code: "flag/<code>", or the neutral flag.
std::string Sprite(std::string_view flag);
// The local player's flag: the country the server gave, else the country of
// the device's language setting (LC_ALL, LC_MESSAGES, LANG), else neutral.
std::string PlayerSprite();
// The built-in opponent's flag: one of the painted ones, fixed by its avatar,
// so that every screen of one match shows the same flag for it.
std::string RobotSprite(const Picture& robotAvatar);

}  // namespace flags
