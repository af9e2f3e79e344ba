/*
 * Stands in for writing preferences: nothing reaches a disk, and the result is whatever
 * SetSaveFails chose.
 */
#include "engine/services/MemoryPreferences.h"

#include "engine/Log.h"

namespace engine {

bool MemoryPreferences::Save() {
    // Counted before the failure check, so failed saves count too.
    ++saves_;
    if (saveFails_) {
        log::Error("Preferences: not saved (the store was told to fail)");
        return false;
    }
    return true;
}

}  // namespace engine
