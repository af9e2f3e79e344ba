/*
 * Runs a child program with its output, and on request its input, connected through pipes. Start
 * spawns it and hands the read end to a thread, which appends what arrives to two buffers under
 * one mutex and signals a condition variable that the waiting calls sleep on. Ending goes one way:
 * the process is reaped, the rest of its output is collected, then the thread is joined and the
 * pipe closed. The calling side is meant for one thread, as pid_ and in_ have no lock.
 */
#include "net/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace nettest {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so 0.3 ms left gives 1 rather than 0; a moment already past gives 0, never a negative
// wait.
int MillisecondsLeft(Clock::time_point end) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
    // After Stop has reaped a child, StopReader finds no thread and out_ at -1, so running both is
    // harmless.
    Stop();
    StopReader();
}

// An earlier run must have been reaped first: assigning to reader_ while it is still joinable
// would terminate the test.
bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnv, ChildStreams streams) {
    // Close-on-exec, so that no other child keeps these ends open (and the end
    // of a stream from being seen); dup2 gives the child its own copies.
    int outPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return false;
    int inPipe[2] = {-1, -1};
    if (streams.input && pipe2(inPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams.input) posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    if (streams.errors) posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDERR_FILENO);

    std::vector<std::string> argStore = {program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken once argStore is complete, since a later insertion could move the
    // strings and leave them dangling. The same goes for envStore.
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // Returns the error number itself instead of setting errno, so any nonzero value means nothing
    // was started.
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, the reader would never see the end of the output.
    close(outPipe[1]);
    CloseFd(inPipe[0]);
    if (rc != 0) {
        close(outPipe[0]);
        CloseFd(inPipe[1]);
        return false;
    }
    pid_ = pid;
    out_ = outPipe[0];
    in_ = inPipe[1];
    {
        // Reset before the thread exists, so it cannot overwrite an end the new reader has already
        // reported. output_ is kept, so it runs on across starts.
        std::lock_guard lock(mutex_);
        ended_ = false;
        pending_.clear();
    }
    stopReading_ = false;
    reader_ = std::thread([this] { ReadAll(); });
    return true;
}

void ChildProcess::ReadAll() {
    char buffer[65536];
    while (!stopReading_) {
        pollfd p{out_, POLLIN, 0};
        // The 20 ms limit lets a silent program's reader notice stopReading_ and count a quiet
        // turn for Drain.
        int ready = poll(&p, 1, 20);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            std::lock_guard lock(mutex_);
            ++quietTurns_;
            changed_.notify_all();
            continue;
        }
        ssize_t n = ready < 0 ? -1 : read(out_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        std::lock_guard lock(mutex_);
        // Zero is the end of the stream; a failed poll or read is treated the same, so that
        // waiting calls wake up.
        if (n <= 0) {
            ended_ = true;
            changed_.notify_all();
            return;
        }
        output_.append(buffer, static_cast<size_t>(n));
        pending_.append(buffer, static_cast<size_t>(n));
        changed_.notify_all();
    }
}

std::string ChildProcess::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Looked for before the end and the limit are checked, so buffered lines still come out
        // after the program has ended. A last piece without a newline is not returned: "ab\ncd"
        // gives "ab", then nullopt.
        if (size_t newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        if (ended_ || !reader_.joinable()) return std::nullopt;
        if (changed_.wait_until(lock, end) == std::cv_status::timeout) return std::nullopt;
    }
}

std::string ChildProcess::WaitForLine(const std::string& fragment,
                                      std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        // All the reads share one deadline. Lines that don't match are used up and later calls
        // won't see them, though output() still has them.
        std::optional<std::string> line =
            ReadLine(std::chrono::milliseconds(MillisecondsLeft(end)));
        if (!line) return "";
        if (line->find(fragment) != std::string::npos) return *line;
    }
}

bool ChildProcess::WriteLine(const std::string& line) {
    if (in_ < 0) return false;
    // A program that stopped reading fails the write; SIGPIPE would end the test.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Blocked for this thread alone; the signal a failed write raises then stays pending here
    // instead of being delivered.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const std::string data = line + "\n";
    size_t done = 0;
    bool broken = false;
    while (done < data.size()) {
        ssize_t n = write(in_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            broken = errno == EPIPE;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Must come before the old mask is restored, which would deliver the signal. The zero timeout
    // keeps this from blocking.
    if (broken) {
        timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);  // takes the pending SIGPIPE
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return done == data.size();
}

void ChildProcess::CloseInput() {
    CloseFd(in_);
}

void ChildProcess::Drain() {
    std::unique_lock lock(mutex_);
    if (!reader_.joinable()) return;
    // The reader finding the pipe empty after this call means all written
    // before it has been read. The limit only guards against a stuck reader.
    const std::uint64_t seen = quietTurns_;
    // Two more quiet turns are needed. With seen at 7, turn 8 may come from a poll that returned
    // before this call; the poll behind turn 9 surely began after it.
    changed_.wait_for(lock, std::chrono::seconds(2),
                      [&] { return ended_ || quietTurns_ > seen + 1; });
}

bool ChildProcess::WaitForEnd(Clock::time_point end) {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, end, [this] { return ended_; });
}

void ChildProcess::StopReader() {
    if (reader_.joinable()) {
        stopReading_ = true;
        // Joined before out_ is closed, as the thread still polls that descriptor.
        reader_.join();
    }
    CloseFd(out_);
}

// Needs a live pid_, since waitpid on -1 would take any child of the test. An exit with 3 returns
// 3; death by a signal returns -1.
int ChildProcess::Reap() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // What it wrote as it ended; a child of its own still holding the pipe
    // does not hold the test for long.
    WaitForEnd(Clock::now() + std::chrono::seconds(2));
    StopReader();
    std::lock_guard lock(mutex_);
    pending_.clear();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChildProcess::End(int signal) {
    // Also keeps kill from getting -1, which would signal every process the user may signal.
    if (pid_ <= 0) return -1;
    CloseInput();
    kill(pid_, signal);
    return Reap();  // the reader reads on, so it never waits on a full pipe as it ends
}

int ChildProcess::Stop() {
    return End(SIGTERM);
}

int ChildProcess::Kill() {
    return End(SIGKILL);
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    // The program closes its output as it ends.
    if (!WaitForEnd(Clock::now() + limit)) {
        Stop();
        return -1;
    }
    CloseInput();
    return Reap();
}

int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free one, which getsockname then reads back. The socket is
    // closed before returning, so nothing reserves the port; 0 as the result means the bind
    // failed.
    address.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return 0;
    }
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace nettest
