#pragma once
// A head-to-head challenge, as texts from the server.

#include <string>

struct HTHRequestInfo {
    std::string Name;
    std::string ID;
    std::string Set;
    std::string bet_coin;
};
