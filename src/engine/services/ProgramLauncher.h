#pragma once
// Starts a helper program (the desktop's address opener) directly, never
// through a shell: every argument is one argv element, whatever it contains.

#include <sys/types.h>

#include <string>
#include <vector>

namespace engine {

// Starts `program` (looked up on PATH when it has no '/') with `args`; its
// standard input is /dev/null. Returns the child's pid, or -1 (logged) when it
// could not be started. The caller reaps the child (waitpid) or hands it to
// ReapInBackground.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args);

// Waits for the child on a background thread, so that it leaves no zombie.
void ReapInBackground(pid_t child);

}  // namespace engine
