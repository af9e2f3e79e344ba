#pragma once
// Names that players choose (a social profile's name, a name typed into the
// development provider) as the server stores and shows them: other clients
// draw names as rich text, so no tag of a name may take effect there.

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// The longest name kept, in characters.
inline constexpr size_t kLongestPlayerName = 32;

// `text` as valid UTF-8 with every rich-text tag ("<color=...>", "</b>", any
// "<...>") and every stray '<' or '>' removed, control characters and runs of
// blanks turned into one space, trimmed, and cut to `most` characters. May be
// empty.
std::string CleanPlayerName(std::string_view text, size_t most = kLongestPlayerName);

}  // namespace server
