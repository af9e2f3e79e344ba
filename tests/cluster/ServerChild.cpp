#include "cluster/ServerChild.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <stdexcept>

namespace clustertest {

std::string FindProgram(const std::string& name, const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates) {
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string full = folder + "/" + name;
        if (!folder.empty() && access(full.c_str(), X_OK) == 0) return full;
    }
    return "";
}

std::string RandomHex(size_t bytes) {
    std::random_device device;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned value = device() & 0xff;
        out += kDigits[value >> 4];
        out += kDigits[value & 0xf];
    }
    return out;
}

ThrowAwayFolder::ThrowAwayFolder(const std::string& name) {
    std::string pattern = "/tmp/tt-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder in /tmp");
    path_ = pattern;
}

ThrowAwayFolder::~ThrowAwayFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool HasEnded(const nettest::ChildProcess& child) {
    if (!child.running()) return true;
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped by ChildProcess.
    if (waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return true;
    }
    return info.si_pid == child.pid();
}

void StopChild(nettest::ChildProcess& child, int signal, std::chrono::milliseconds limit) {
    if (!child.running()) return;
    kill(child.pid(), signal);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!HasEnded(child) && std::chrono::steady_clock::now() < end) {
        child.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    child.Kill();  // reaps one that ended; ends one that would not
}

}  // namespace clustertest
