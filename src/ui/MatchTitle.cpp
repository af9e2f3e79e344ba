/*
 * Builds match titles from a set count given as a number or as text. Text is compared exactly: "1"
 * gives ONE, "01" gives FIVE.
 */
#include "ui/MatchTitle.h"

std::string SetCountWord(int sets) {
    return sets == 1 ? "ONE" : sets == 3 ? "THREE" : "FIVE";
}

std::string SetCountWord(std::string_view sets) {
    return sets == "1" ? "ONE" : sets == "3" ? "THREE" : "FIVE";
}

std::string MatchTitleText(bool live, int sets) {
    return std::string(live ? "Play Live" : "Quick Play") + " Match " + SetCountWord(sets) + " SET";
}

std::string LiveMatchTitleText(std::string_view sets) {
    return "Play Live Match " + SetCountWord(sets) + " SET";
}
