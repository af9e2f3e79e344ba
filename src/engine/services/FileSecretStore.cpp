/*
 * Keeps each secret as a file named after its key. Get, Set and Delete all check the key first,
 * because FileFor simply joins it to the folder and would otherwise let a key shape the path.
 * Values pass through MaskSecretInLog both when read and when stored.
 */
#include "engine/services/FileSecretStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"
#include "engine/services/FileStore.h"

namespace engine {
namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

bool CheckKey(std::string_view key, std::string_view operation) {
    if (SecretStore::IsValidKey(key)) return true;
    log::Warning("Secrets: " + std::string(operation) + " refused the key \"" + std::string(key) +
                 "\"");
    return false;
}

}  // namespace

FileSecretStore::FileSecretStore(std::string folder) : folder_(std::move(folder)) {}

std::string FileSecretStore::FileFor(std::string_view key) const {
    return folder_ + "/" + std::string(key);
}

std::optional<std::string> FileSecretStore::Get(std::string_view key) const {
    if (!CheckKey(key, "Get")) return std::nullopt;
    const std::string path = FileFor(key);
    struct stat st {};
    // lstat does not follow links, so a symbolic link fails the regular-file test below. A secret
    // that was never stored ends here, without a log line.
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode)) {
        log::Error("Secrets: " + path + " is not a regular file; ignored");
        return std::nullopt;
    }
    // 077 covers every group and other permission bit: 0644 leaves 044 and is closed again, 0600
    // leaves 0.
    if ((st.st_mode & 077) != 0) {
        // Someone widened the mode: close it again before reading.
        log::Warning("Secrets: " + path + " was readable by others; mode set back to 0600");
        ::chmod(path.c_str(), kFileMode);
    }
    files::ReadResult read = files::ReadWholeFile(path);
    if (read.status != files::ReadStatus::Ok) {
        log::Error("Secrets: " + read.error);
        return std::nullopt;
    }
    MaskSecretInLog(read.bytes);
    return read.bytes;
}

bool FileSecretStore::Set(std::string_view key, std::string_view value) {
    if (!CheckKey(key, "Set")) return false;
    // Done before any file work, so the value has been registered even when the save fails below.
    MaskSecretInLog(value);
    std::string error;
    if (!files::EnsureDirectory(folder_, kFolderMode, &error)) {
        log::Error("Secrets: not saved: " + error);
        return false;
    }
    ::chmod(folder_.c_str(), kFolderMode);
    if (!files::WriteFileAtomically(FileFor(key), value, kFileMode, &error)) {
        log::Error("Secrets: not saved: " + error);
        return false;
    }
    return true;
}

bool FileSecretStore::Delete(std::string_view key) {
    if (!CheckKey(key, "Delete")) return false;
    const std::string path = FileFor(key);
    // A file that is already gone counts as deleted, so deleting twice succeeds both times.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    log::Error("Secrets: cannot delete " + path + ": " + std::strerror(errno));
    return false;
}

}  // namespace engine

namespace engine {

std::unique_ptr<SecretStore> MakeFileSecretStore(std::string folder) {
    return std::make_unique<FileSecretStore>(std::move(folder));
}

}  // namespace engine
