#pragma once
// File modes in tests: a path's permission bits, and the umask set for one test.

#include <sys/stat.h>

#include <string>

namespace testing_support {

// The permission bits of `path`; 01000000 (no mode) when it cannot be read.
inline unsigned Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 01000000;
}

// Sets the process's umask for one test and puts the old one back.
class Umask {
  public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

  private:
    mode_t old_;
};

}  // namespace testing_support
