#pragma once
// Plays a written run of rallies through the score rules: 'H' the Home player
// wins the point, 'A' the Away player wins it, 'L' a let. Records, rally by
// rally, who served it and how the point ended.
#include <string>
#include <string_view>
#include <vector>

#include "rules/ScoreRules.h"

namespace rulestest {

inline char Letter(rules::Side side) {
    return side == rules::Side::Home ? 'H' : 'A';
}

struct Played {
    std::string servers;  // the server of each rally, as 'H' or 'A'
    std::vector<rules::PointEnd> ends;
};

inline Played Play(rules::MatchScore& score, std::string_view rallies) {
    Played played;
    for (char rally : rallies) {
        played.servers += Letter(score.server);
        if (rally == 'L') {
            played.ends.push_back(rules::PlayLet(score));
        } else {
            played.ends.push_back(
                rules::PlayPoint(score, rally == 'H' ? rules::Side::Home : rules::Side::Away));
        }
    }
    return played;
}

inline std::string Repeat(std::string_view part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

}  // namespace rulestest
