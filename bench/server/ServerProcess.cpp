/*
 * Spawns a child with stdout and stderr joined in one pipe, which a reader thread drains for as
 * long as it is open, so the child never blocks on a full pipe. The reader stores the text under
 * `mutex_` and signals each chunk, which is what WaitForPort() and WaitForLine() wait on. The
 * process id and the stopping flag have a lock of their own, `processMutex_`, shared by Ended(),
 * Stop() and Kill(). Only Stop() reaps the child; the others leave its pid valid.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <regex>

#include "CpuMeter.h"

extern char** environ;

namespace bench {

namespace {

// Enough for every start-up line; after it only the latest output is kept.
constexpr size_t kHeadBytes = 256 * 1024;
constexpr size_t kTailBytes = 64 * 1024;

}  // namespace

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& extraEnv,
                             const std::vector<int>& cores) {
    int pipeFds[2];
    // Close-on-exec keeps these descriptors out of other children; a write end leaked into one
    // would hold back the end of output. The copies made by dup2 below lose the flag, so the child
    // keeps its stdout and stderr.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    // `argv` points into these strings, so they must stay unchanged until the spawn has returned.
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = extraEnv;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // The child inherits the spawning thread's cores, before it starts a thread
    // of its own; this thread gets its own back right after.
    std::vector<int> own = CoresOfThisThread();
    PinThisThread(cores);
    // The program is looked up in PATH. If the spawn fails, `pid_` stays as it was, and closing
    // the write end below gives the reader end of file at once, so WaitForPort() returns 0 without
    // using up its timeout.
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
        pid_ = pid;
    if (!cores.empty()) PinThisThread(own);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    reader_ = std::thread([this] { ReadAll(); });
}

// The order matters: the reader leaves its loop only at end of file or on an error, so the child
// is stopped first, and the descriptor is closed once nobody reads from it.
ServerProcess::~ServerProcess() {
    Stop();
    if (reader_.joinable()) reader_.join();
    if (out_ >= 0) ::close(out_);
}

void ServerProcess::ReadAll() {
    char buffer[65536];
    for (;;) {
        // Reads without the lock, so waiting for output never holds up the other methods.
        ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        if (n <= 0) {
            closed_ = true;
            changed_.notify_all();
            return;
        }
        std::string_view chunk(buffer, static_cast<size_t>(n));
        // A chunk can straddle the limit: with 100 bytes of room left, a 300-byte chunk puts 100
        // in the head and 200 in the tail.
        if (head_.size() < kHeadBytes) {
            size_t room = kHeadBytes - head_.size();
            head_.append(chunk.substr(0, room));
            chunk.remove_prefix(std::min(room, chunk.size()));
        }
        tail_.append(chunk);
        // Trimming only at twice the size spares an erase on every chunk: a tail of 130 KiB is cut
        // to its last 64 KiB.
        if (tail_.size() > 2 * kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
        changed_.notify_all();
    }
}

// The caller holds `mutex_`. Once the tail has been trimmed, text is missing between the two
// parts.
std::string ServerProcess::KeptText() const {
    return head_ + tail_;
}

int ServerProcess::WaitForPort(std::chrono::milliseconds timeout) {
    static const std::regex kPort(R"((?:PORT |listening on [^ ]*:)(\d+))");
    std::unique_lock<std::mutex> lock(mutex_);
    int port = 0;
    changed_.wait_for(lock, timeout, [&] {
        std::smatch m;
        if (std::regex_search(head_, m, kPort)) port = std::stoi(m[1]);
        return port != 0 || closed_;
    });
    return port;
}

bool ServerProcess::WaitForLine(std::string_view fragment, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    bool seen = false;
    changed_.wait_for(lock, timeout, [&] {
        seen = KeptText().find(fragment) != std::string::npos;
        return seen || closed_;
    });
    return seen;
}

// With WNOHANG, waitid also succeeds for a child that still runs, leaving `si_pid` at 0; hence the
// zeroed struct and the comparison. A child being stopped on purpose does not count as ended.
std::optional<std::string> ServerProcess::Ended() const {
    std::lock_guard<std::mutex> lock(processMutex_);
    if (pid_ <= 0 || stopping_) return std::nullopt;
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped by Stop().
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid_)
        return std::nullopt;
    if (info.si_code == CLD_EXITED) return "exit status " + std::to_string(info.si_status);
    return "killed by signal " + std::to_string(info.si_status);
}

std::string ServerProcess::LastLines(int lines) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text = KeptText();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    size_t from = text.size();
    // Steps back one newline per line: for "a\nb\nc" and 2 lines, `from` goes 5, 3, 1 and the
    // result is "b\nc". With fewer lines than asked, the search runs out and the whole text is
    // returned.
    for (int i = 0; i < lines && from != std::string::npos && from > 0; ++i)
        from = text.rfind('\n', from - 1);
    return from == std::string::npos ? text : text.substr(from + 1);
}

pid_t ServerProcess::Pid() const {
    std::lock_guard<std::mutex> lock(processMutex_);
    return pid_;
}

void ServerProcess::Stop() {
    pid_t pid;
    {
        std::lock_guard<std::mutex> lock(processMutex_);
        if (pid_ <= 0) return;
        pid = pid_;
        // From here on Ended() stays silent, so a guard does not take this stop for a crash.
        stopping_ = true;
        ::kill(pid, SIGTERM);
    }
    // A server that does not finish its stop in time is killed. The pid is reaped
    // and forgotten under the lock, so a Kill() meanwhile never reaches another process.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(processMutex_);
            int status = 0;
            // Nonzero means reaped, or an error such as no such child; either way there is nothing
            // left to wait for.
            if (::waitpid(pid, &status, WNOHANG) != 0) {
                pid_ = -1;
                return;
            }
            if (std::chrono::steady_clock::now() > limit) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                pid_ = -1;
                return;
            }
        }
        // Sleeps with the lock free, so that Kill() can cut a slow stop short.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Does not reap or mark the child as stopping, so Ended() then says "killed by signal 9" and
// Stop() is still needed.
void ServerProcess::Kill() {
    std::lock_guard<std::mutex> lock(processMutex_);
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

}  // namespace bench
