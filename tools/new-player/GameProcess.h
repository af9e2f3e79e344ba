#pragma once
// The game as a child process under `--control`: one command line written,
// one answer line read.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace newplayer {

class GameProcess {
  public:
    // Starts `argv` (argv[0] is the program) with its standard error to `logFile`.
    GameProcess(const std::vector<std::string>& argv, const std::string& logFile);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool running() const { return pid_ > 0 && in_ && out_; }
    // Sends a command and returns its answer line; empty once the game has gone.
    std::string Ask(const std::string& command);
    // Sends commands whose answers are read later, in order, by Answer().
    void Send(const std::string& command);
    std::string Answer();
    // Ends the game ("quit") and returns its exit status.
    int Finish();

  private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;   // the game's standard input
    FILE* out_ = nullptr;  // its standard output
};

}  // namespace newplayer
