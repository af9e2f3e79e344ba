#pragma once
// One player's line of a match result.

#include <string>

struct IningStatus {
    std::string Name;
    std::string Totalpoint;
    std::string Winner;

    void Init() { Name = Totalpoint = Winner = ""; }
};
