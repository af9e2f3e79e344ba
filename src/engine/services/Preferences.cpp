/*
 * Holds the unowned pointer to the process's preference store, and builds the file and memory
 * stores so that callers need only the Preferences interface. A store made here is not installed
 * until SetCurrent is called.
 */
#include "engine/services/Preferences.h"

#include "engine/services/FilePreferences.h"
#include "engine/services/MemoryPreferences.h"

namespace engine {
namespace {
Preferences* current = nullptr;
}

Preferences* Preferences::Current() {
    return current;
}
void Preferences::SetCurrent(Preferences* prefs) {
    current = prefs;
}

std::unique_ptr<Preferences> MakeFilePreferences(std::string path) {
    return std::make_unique<FilePreferences>(std::move(path));
}

std::unique_ptr<Preferences> MakeMemoryPreferences() {
    return std::make_unique<MemoryPreferences>();
}

}  // namespace engine
