#include "engine/services/FilePreferences.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/services/FileStore.h"

namespace engine {

FilePreferences::FilePreferences(std::string path) : path_(std::move(path)) {
    Load();
}

void FilePreferences::Load() {
    // A temporary file left by an interrupted save is never the stored state: the
    // rename that would have made it so did not happen.
    const std::string temp = path_ + ".tmp";
    std::error_code ec;
    if (std::filesystem::is_regular_file(temp, ec)) {
        log::Info("Preferences: removing " + temp + " left by an interrupted save");
        ::unlink(temp.c_str());
    }

    files::ReadResult read = files::ReadWholeFile(path_);
    if (read.status == files::ReadStatus::Missing) return;  // first start: empty store
    if (read.status == files::ReadStatus::Failed) {
        log::Error("Preferences: " + read.error + "; starting with an empty store");
        KeepDamagedFile();
        return;
    }
    std::optional<Json> parsed = json::ParseQuietly(read.bytes).value;
    if (!parsed || !parsed->is_object()) {
        log::Warning("Preferences: " + path_ +
                     " is damaged (not a JSON object); starting with an empty store");
        KeepDamagedFile();
        return;
    }
    // Members of other kinds (from a newer version, or edited by hand) are kept
    // as they are and saved back; the typed getters return their fallback.
    ReplaceValues(std::move(*parsed));
}

void FilePreferences::KeepDamagedFile() {
    std::string aside = files::MoveAside(path_, ".corrupt");
    if (aside.empty()) {
        damagedFileInPlace_ = true;
        log::Error("Preferences: cannot move the damaged " + path_ +
                   " aside; it will not be overwritten");
        return;
    }
    damagedFileInPlace_ = false;
    log::Warning("Preferences: the damaged file was kept as " + aside);
}

bool FilePreferences::Save() {
    if (damagedFileInPlace_) {
        KeepDamagedFile();
        if (damagedFileInPlace_) {
            log::Error("Preferences: not saved, the damaged " + path_ + " is still in place");
            return false;
        }
    }
    std::string error;
    std::string folder = std::filesystem::path(path_).parent_path().string();
    if (!folder.empty() && !files::EnsureDirectory(folder, 0700, &error)) {
        log::Error("Preferences: not saved: " + error);
        return false;
    }
    std::string text = values().dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    if (!files::WriteFileAtomically(path_, text, 0600, &error)) {
        log::Error("Preferences: not saved: " + error);
        return false;
    }
    return true;
}

}  // namespace engine
