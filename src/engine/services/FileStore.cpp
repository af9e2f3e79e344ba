/*
 * Wraps the POSIX file calls that the stores build on, reporting failures as values and texts
 * rather than logging them. Reading tells a missing file apart from one that cannot be read, so
 * callers can treat the first as a normal start. Writing goes through a temporary file beside the
 * target, which keeps the rename within one folder.
 */
#include "engine/services/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine::files {
namespace {

std::string Describe(std::string_view what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

std::string ParentOf(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// write may take fewer bytes than offered, so the loop drops what was taken and offers the rest:
// 10 bytes with 4 written leaves 6. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// lstat also counts a dangling link as existing, so MoveAside will not rename over one.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

ReadResult ReadWholeFile(const std::string& path) {
    ReadResult result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        result.error = Describe("cannot open", path, errno);
        return result;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = ReadStatus::Failed;
            result.error = Describe("cannot read", path, errno);
            // A read that fails midway hands back no partial content.
            result.bytes.clear();
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        result.bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    result.status = ReadStatus::Ok;
    return result;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         std::string* error) {
    const std::string temp = path + ".tmp";
    // The error number comes in as a value because close and unlink may overwrite errno. Pass -1
    // for `fd` once the descriptor has been closed.
    auto fail = [&](std::string_view what, int err, int fd) {
        if (error) *error = Describe(what, temp, err);
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    // A leftover temporary file from an interrupted save is simply replaced.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        int err = errno;
        if (error) *error = Describe("cannot create", temp, err);
        return false;  // nothing of ours to remove: it may be someone else's file
    }
    // open applies the umask and ignores `mode` for a file that already exists, so the mode is set
    // explicitly before any bytes go in.
    if (::fchmod(fd, mode) != 0) return fail("cannot set the mode of", errno, fd);
    if (!WriteAll(fd, bytes)) return fail("cannot write", errno, fd);
    // The content must reach the disk before the rename; otherwise a crash could leave the new
    // name on an incomplete file.
    if (::fsync(fd) != 0) return fail("cannot flush", errno, fd);
    if (::close(fd) != 0) return fail("cannot close", errno, -1);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename", errno, -1);
    // The rename itself must reach the disk too.
    int dir = ::open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string MoveAside(const std::string& path, std::string_view suffix) {
    std::string target = path + std::string(suffix);
    // Tries the plain suffix, then ".1" up to ".999"; if all are taken the result is "" and the
    // file stays where it is.
    for (int n = 1; Exists(target) && n < 1000; ++n) {
        target = path + std::string(suffix) + "." + std::to_string(n);
    }
    if (Exists(target)) return "";
    if (::rename(path.c_str(), target.c_str()) != 0) return "";
    return target;
}

bool EnsureDirectory(const std::string& dir, mode_t mode, std::string* error) {
    std::error_code ec;
    // A folder that already exists keeps its mode; `mode` applies only to folders made below.
    if (std::filesystem::is_directory(dir, ec)) return true;
    std::filesystem::path built;
    for (const auto& part : std::filesystem::path(dir)) {
        built /= part;
        if (std::filesystem::is_directory(built, ec)) continue;
        // EEXIST is let through because another process may have just made the folder. If
        // something other than a folder has the name, a later step or the final check fails.
        if (::mkdir(built.c_str(), mode) != 0 && errno != EEXIST) {
            if (error) *error = Describe("cannot create the folder", built.string(), errno);
            return false;
        }
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        if (error) *error = "not a folder: " + dir;
        return false;
    }
    return true;
}

}  // namespace engine::files
