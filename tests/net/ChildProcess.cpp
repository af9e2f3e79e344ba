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
    Stop();
}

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
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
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
    return true;
}

bool ChildProcess::ReadSome(Clock::time_point end) {
    while (out_ >= 0) {
        int left = MillisecondsLeft(end);
        if (left <= 0) return false;
        pollfd p{out_, POLLIN, 0};
        int ready = poll(&p, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[65536];
        ssize_t n = read(out_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            CloseOutput();
            return false;
        }
        output_.append(buffer, static_cast<size_t>(n));
        pending_.append(buffer, static_cast<size_t>(n));
        return true;
    }
    return false;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        if (size_t newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        if (!ReadSome(end)) return std::nullopt;
    }
}

std::string ChildProcess::WaitForLine(const std::string& fragment,
                                      std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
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

void ChildProcess::CloseOutput() {
    CloseFd(out_);
}

void ChildProcess::Drain() {
    while (out_ >= 0) {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return;
        char buffer[65536];
        ssize_t n = read(out_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            CloseOutput();
            return;
        }
        output_.append(buffer, static_cast<size_t>(n));
    }
}

int ChildProcess::End(int signal) {
    if (pid_ <= 0) return -1;
    CloseInput();
    kill(pid_, signal);
    int status = 0;
    // Reads on while it ends, so that it never waits on a full pipe as it says goodbye.
    for (;;) {
        pid_t ended = waitpid(pid_, &status, out_ >= 0 ? WNOHANG : 0);
        if (ended == pid_ || (ended < 0 && errno != EINTR)) break;
        ReadSome(Clock::now() + std::chrono::milliseconds(20));
    }
    pid_ = -1;
    CloseOutput();
    pending_.clear();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChildProcess::Stop() {
    return End(SIGTERM);
}

int ChildProcess::Kill() {
    return End(SIGKILL);
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    // Reads until the program closes its output, which it does as it ends.
    const auto end = Clock::now() + limit;
    while (ReadSome(end)) pending_.clear();
    if (out_ >= 0) {
        Stop();
        return -1;
    }
    CloseInput();
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    pending_.clear();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
