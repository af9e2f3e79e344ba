#pragma once
// The built-in avatars, "Useravtar/1" to "Useravtar/19": pictures painted by
// the front end's own art code (any positive number has one), shown while a
// player has no picture of their own, for robots and whenever a picture
// cannot be loaded. The empty picture key means the scene's default picture,
// which is the first built-in avatar.

#include <string>
#include <string_view>

#include "core/Picture.h"

namespace avatars {

inline constexpr int kBuiltInCount = 19;
// The painted portraits take their background from this many colours in turn.
inline constexpr int kPortraitColours = 7;
inline constexpr std::string_view kPrefix = "Useravtar/";

// "Useravtar/" + number.
std::string Sprite(int number);
Picture BuiltIn(int number);
// A built-in avatar drawn with the game's generator, number in [first, last].
Picture Drawn(int first = 1, int last = kBuiltInCount);

// ---- who shows which avatar: one decision for every screen -------------------

// The local player's avatar, the same on the header, the dashboard, the toss
// screen, the score board and the result:
//   1. a picture of their own (GS userInfo.PP, set when their photo arrived);
//   2. a photo picked from the gallery ("PhotoPic" "true"): its kept copy;
//   3. the avatar chosen on the avatar screen ("isselect" and "ImgPath");
//   4. the built-in avatar the server's picture address names;
//   5. otherwise the player's own built-in avatar (PlayerNumber()).
Picture Player();
// One of 13 to 20 chosen by the device's id: the same on every screen and in
// every run, and taken from no random draw, so that a seeded
// match plays the same whichever screen asked first.
int PlayerNumber();
// A built-in opponent's avatar for a new match: a built-in avatar of another
// background colour than the one the player shows, so the two sides never
// look alike.
Picture DrawRobot();
// The built-in avatar an address names ("images/user_avatar/5.png",
// "Useravtar/5"), or the empty text when it names none.
std::string FromAddress(std::string_view url);

// The sprite a UI image shows for a picture (the default picture: avatar 1).
std::string SpriteFor(const Picture& picture);

// "Useravtar/<positive number>".
bool IsBuiltIn(std::string_view sprite);

}  // namespace avatars
