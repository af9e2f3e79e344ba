/*
 * Runs a program as a child and talks to it line by line over two pipes. The constructor forks and
 * connects them; Send only buffers a command, and Answer flushes that buffer before it blocks on a
 * reply, so several commands can go out before their answers are read. Finish asks the child to
 * quit, drains its output and reaps it, and the destructor calls it too.
 */
#include "GameProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace newplayer {

GameProcess::GameProcess(const std::vector<std::string>& argv, const std::string& logFile) {
    int toGame[2], fromGame[2];
    if (argv.empty() || pipe(toGame) != 0) return;
    if (pipe(fromGame) != 0) {
        close(toGame[0]);
        close(toGame[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toGame[0], 0);
        dup2(fromGame[1], 1);
        int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) dup2(log, 2);
        for (int fd : {toGame[0], toGame[1], fromGame[0], fromGame[1]}) close(fd);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails; Finish then reports 127.
        _exit(127);
    }
    // The parent drops the child's ends: holding fromGame[1] open would keep Answer from ever
    // seeing the end of output.
    close(toGame[0]);
    close(fromGame[1]);
    if (pid_ < 0) {
        close(toGame[1]);
        close(fromGame[0]);
        return;
    }
    in_ = fdopen(toGame[1], "w");
    out_ = fdopen(fromGame[0], "r");
}

GameProcess::~GameProcess() {
    Finish();
}

void GameProcess::Send(const std::string& command) {
    if (!in_) return;
    std::fputs(command.c_str(), in_);
    std::fputc('\n', in_);
}

std::string GameProcess::Answer() {
    if (!out_) return {};
    if (in_) std::fflush(in_);
    std::string line;
    int c;
    while ((c = std::fgetc(out_)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF && line.empty()) {
        std::fclose(out_);
        out_ = nullptr;
    }
    return line;
}

std::string GameProcess::Ask(const std::string& command) {
    Send(command);
    return Answer();
}

int GameProcess::Finish() {
    // A second call stops here, so the destructor is harmless after an explicit Finish.
    if (pid_ <= 0) return -1;
    if (in_) {
        Send("quit");
        std::fclose(in_);  // flushes; the game also ends when its input closes
        in_ = nullptr;
    }
    if (out_) {
        // Unread answers are drained first, since a child blocked on a full pipe would never exit
        // and waitpid would hang.
        while (std::fgetc(out_) != EOF) {
        }
        std::fclose(out_);
        out_ = nullptr;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child killed by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace newplayer
