#pragma once
// The signed-in player. Text fields are texts because the server sends them as
// JSON text. A login response overwrites the fields of the existing record.

#include <string>

#include "core/OverViewInfo.h"
#include "core/Picture.h"
#include "core/SmartLevel.h"

struct UserData {
    std::string ID;
    std::string Name;
    std::string PicUrl;
    std::string Country_flag;
    std::string Frndz = "0";  // number of friends
    std::string Coins = "0";  // coin balance
    std::string Rackets;      // racket balance (unset until the server sends it)
    std::string Notific = "0";
    std::string Inbox = "0";
    bool isFeedBackSent = false;
    bool dailyMagic = false;  // the daily free racket is due
    int AdminCount = 0;       // unread messages from the administrators
    int RateUs = 0;
    Picture PP;  // the loaded profile picture; the default picture at first
    OverViewInfo overView;
    SmartLevel smartness = kNoSmartLevel;
};
