/*
 * Supplies one shared constant default record, built on first use.
 */
#include "match/MatchSettings.h"

const MatchSettings& MatchSettings::Default() {
    static const MatchSettings settings;
    return settings;
}
