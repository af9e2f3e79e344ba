#pragma once
// The match title the toss screen shows ("Quick Play Match ONE SET", "Play
// Live Match THREE SET"), built in one place for the dashboard, the challenge
// banner and the in-match acceptance.

#include <string>
#include <string_view>

// "ONE" for 1, "THREE" for 3, "FIVE" for anything else.
std::string SetCountWord(int sets);
// The same from a set count received as text ("1", "3", anything else).
std::string SetCountWord(std::string_view sets);

// ("Play Live" when live, else "Quick Play") + " Match " + word + " SET".
std::string MatchTitleText(bool live, int sets);
// "Play Live Match " + word + " SET" for a received set count.
std::string LiveMatchTitleText(std::string_view sets);
