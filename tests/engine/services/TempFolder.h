/*
 * Gives tests a private folder, small helpers to write, read and inspect files in it, and a
 * temporary change to one environment variable. Both classes undo their change in the destructor,
 * so nested objects unwind in reverse order. Neither can be copied, because a copy's destructor
 * would undo the same change a second time.
 */
#pragma once
// A fresh folder under the system temp folder, removed with everything in it
// when the test ends.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tt-services-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and it
        // creates the folder with mode 0700.
        char* made = ::mkdtemp(pattern.data());
        path_ = made ? std::string(made) : std::string();
    }
    ~TempFolder() {
        // The error_code overloads report failures here instead of throwing out of the destructor.
        std::error_code ec;
        // Give back write permission in case a test took it away.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

inline unsigned ModeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    // The mask drops the file type bits, so a regular file with mode 0600 gives exactly 0600.
    return static_cast<unsigned>(st.st_mode & 07777);
}

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
        // An unset variable and an empty one are different states, so had_ is kept beside the
        // copied old value.
        if (const char* old = std::getenv(name_.c_str())) {
            had_ = true;
            old_ = old;
        }
        if (value)
            ::setenv(name_.c_str(), value, 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

}  // namespace testing_support
