// Which flag a player's country names, and the built-in opponent's flag.

#include "services/Flags.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The code is the last path segment without its extension, in lower case: "images/flags/IN.png"
// gives "in". Anything other than two letters, such as "india", "1a" or nothing, falls back to
// "flag/none".
TEST(Flags, AnAddressOrACodeNamesItsCountry) {
    struct Case {
        const char* flag;
        const char* sprite;
    } cases[] = {
        {"images/flags/IN.png", "flag/in"},
        {"https://host/flags/us.png", "flag/us"},
        {"gb", "flag/gb"},
        {"flag/de", "flag/de"},
        {"", "flag/none"},
        {"images/flags/india.png", "flag/none"},
        {"images/flags/", "flag/none"},
        {"1a", "flag/none"},
    };
    for (const Case& c : cases) EXPECT_EQ(flags::Sprite(c.flag), c.sprite) << c.flag;
}

// The territory sits between the underscore and a "." or "@". A locale without one gives an empty
// code.
TEST(Flags, ALocaleNamesItsTerritory) {
    EXPECT_EQ(flags::CodeOfLocale("en_GB.UTF-8"), "gb");
    EXPECT_EQ(flags::CodeOfLocale("de_AT@euro"), "at");
    EXPECT_EQ(flags::CodeOfLocale("C.UTF-8"), "");
    EXPECT_EQ(flags::CodeOfLocale("POSIX"), "");
}

TEST(Flags, TheRobotCarriesAPaintedFlagFixedByItsAvatar) {
    for (int n = 1; n <= 19; ++n) {
        Picture avatar{"Useravtar/" + std::to_string(n)};
        std::string sprite = flags::RobotSprite(avatar);
        // A second call must agree, so the choice cannot be random.
        EXPECT_EQ(sprite, flags::RobotSprite(avatar));
        std::string code = flags::CodeOf(sprite);
        // Only codes listed in kDrawn count as painted.
        EXPECT_NE(std::find(flags::kDrawn.begin(), flags::kDrawn.end(), code), flags::kDrawn.end())
            << sprite;
    }
}

}  // namespace
