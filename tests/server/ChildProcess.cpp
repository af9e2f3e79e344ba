/*
 * Starts a program with two pipes in place of its standard input and output and talks to it line
 * by line. Output is read in blocks into pending_, from which ReadLine cuts single lines;
 * WaitForLine builds on ReadLine, and Finish takes over whatever is left there. A pid_ above 0
 * means there is a child still to be waited for, and both Finish and the destructor rely on it.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           bool withErrors) {
    int toChild[2], fromChild[2];
    // O_CLOEXEC keeps the child from inheriting the pipe ends themselves; the copies made by dup2
    // below do not carry the flag. Without it the child would hold the write end of its own input
    // and never see that input end.
    if (::pipe2(toChild, O_CLOEXEC) != 0) return;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    if (withErrors) posix_spawn_file_actions_adddup2(&actions, fromChild[1], 2);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must stay unchanged until the spawn is
    // done.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // On failure pid_ keeps its -1, and that is how started() reports it.
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The child's ends were closed just above: if the parent kept the write end of the output,
    // reading would never reach the end of it.
    in_ = toChild[1];
    out_ = fromChild[0];
}

ChildProcess::~ChildProcess() {
    CloseInput();
    if (pid_ > 0) {
        int status = 0;
        // Closing the input first lets a child that reads to the end stop by itself. WNOHANG gives
        // 0 while it is still running, and only then is it sent SIGTERM and waited for.
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status, 0);
        }
    }
    if (out_ >= 0) ::close(out_);
}

void ChildProcess::CloseInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
}

void ChildProcess::Signal(int signal) {
    if (pid_ > 0) ::kill(pid_, signal);
}

bool ChildProcess::WriteLine(const std::string& line) {
    std::string data = line + "\n";
    size_t done = 0;
    // A pipe may accept only part of the data, so writing goes on from where the last call
    // stopped.
    while (done < data.size()) {
        ssize_t n = ::write(in_, data.data() + done, data.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Looked at before the clock, so a line that is already buffered is returned even with a
        // timeout of zero.
        if (size_t nl = pending_.find('\n'); nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_ < 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[65536];
        ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        // One read may bring half a line or several; what follows the first newline waits here for
        // the next call.
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

std::optional<std::string> ChildProcess::WaitForLine(const std::string& fragment,
                                                     std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        // Passes on only the time that is left, so many lines without the fragment cannot stretch
        // the total wait.
        auto line = ReadLine(left);
        if (!line) return std::nullopt;
        if (line->find(fragment) != std::string::npos) return line;
    }
}

int ChildProcess::Finish(std::chrono::milliseconds timeout, std::string* output) {
    if (pid_ <= 0) return -1;
    auto end = std::chrono::steady_clock::now() + timeout;
    // Starts with what earlier reads fetched beyond their last line.
    std::string all = pending_;
    pending_.clear();
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            if (output) *output = all;
            return -1;
        }
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[65536];
        ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) break;  // the child closed its output: it is ending
        all.append(buffer, static_cast<size_t>(n));
    }
    if (output) *output = all;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // The pid has been collected and may be reused by the system, so neither Signal nor the
    // destructor may touch it again.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
