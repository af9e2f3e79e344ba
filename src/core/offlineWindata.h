#pragma once
// Offline statistics of one player in a match.

struct offlineWindata {
    int Aces = 0;
    int DoubleFault = 0;
    int NetApproach = 0;
    int TotalPoints = 0;
    int Winset = 0;
};
