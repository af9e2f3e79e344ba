/*
 * Works out the one folder that persistent files go in and creates it on demand. DataDir holds a
 * lock while it takes the folder given to SetDataDir, or else the default, and remembers it once
 * it exists. PersistentDataPath and DataFile go through DataDir, so they create the folder too.
 * SetDataDir clears what was remembered and so affects later calls only; paths already handed out
 * keep the old folder.
 */
#include "engine/services/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "engine/Log.h"
#include "engine/services/FileStore.h"

namespace engine {
namespace {

struct DataFolder {
    std::mutex mutex;
    std::string chosen;    // from SetDataDir
    std::string resolved;  // the folder in use, once created
};

DataFolder& folder() {
    static DataFolder f;
    return f;
}

std::string EnvText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvText("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "";
}

// Stops at one character so that the root stays "/"; "/srv/data//" becomes "/srv/data".
std::string WithoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string DefaultFolder() {
    // Relative XDG paths are invalid by the XDG rules and are ignored.
    std::string xdg = EnvText("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return WithoutTrailingSlash(xdg) + "/table-tennis";
    std::string home = HomeFolder();
    if (!home.empty()) return WithoutTrailingSlash(home) + "/.local/share/table-tennis";
    log::Warning("Data folder: no home folder found; using ./table-tennis-data");
    return "table-tennis-data";
}

}  // namespace

std::string DataDir() {
    DataFolder& f = folder();
    std::lock_guard lock(f.mutex);
    if (!f.resolved.empty()) return f.resolved;
    std::string dir = f.chosen.empty() ? DefaultFolder() : f.chosen;
    std::string error;
    if (files::EnsureDirectory(dir, 0700, &error)) {
        // After a failure `resolved` stays empty, so the next call tries again. The path is
        // returned either way.
        f.resolved = dir;  // created: no need to look again
    } else {
        log::Error("Data folder: " + error);
    }
    return dir;
}

std::string PersistentDataPath() {
    return DataDir();
}

std::string DataFile(std::string_view name) {
    return DataDir() + "/" + std::string(name);
}

void SetDataDir(std::string dir) {
    DataFolder& f = folder();
    std::lock_guard lock(f.mutex);
    f.chosen = dir.empty() ? std::string() : WithoutTrailingSlash(std::move(dir));
    f.resolved.clear();
}

}  // namespace engine
