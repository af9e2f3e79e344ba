#pragma once
// The current opponent.

#include <string>

#include "core/OverViewInfo.h"
#include "core/Picture.h"
#include "core/SmartLevel.h"

struct OppData {
    std::string ID;
    std::string Name;
    std::string PicUrl;
    std::string Country_flag;
    Picture Pic;  // the default picture at first
    OverViewInfo overView;
    SmartLevel smartness = kNoSmartLevel;
};
