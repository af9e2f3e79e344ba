/*
 * Spawns a child process with the parent's environment and, separately, collects its exit status
 * on a detached thread.
 */
#include "engine/services/ProgramLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/Log.h"

extern char** environ;

namespace engine {

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow from program and args, which outlive the spawn call; the casts only
    // satisfy its signature.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    pid_t child = -1;
    int err = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (err != 0) {
        log::Error("Cannot start " + program + ": " + std::strerror(err));
        return -1;
    }
    return child;
}

void ReapInBackground(pid_t child) {
    // waitpid treats 0 and negative pids as groups or any child, so a failed start's -1 must stop
    // here.
    if (child <= 0) return;
    std::thread([child] {
        int status = 0;
        // A signal can interrupt the wait; only that error is retried.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace engine
