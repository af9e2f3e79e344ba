#pragma once
// A Node script of the interop folder run as a child process.

#include <string>
#include <vector>

#include "net/ChildProcess.h"

namespace testing_support {

// Where the interop scripts and their node_modules live.
std::string InteropDir();
// Why the interop tests cannot run here ("" when they can).
std::string NodeMissing();

// Runs `node <InteropDir()>/<script> <args...>`, with its standard input on a
// pipe and only its standard output read (its errors go to the test's).
class NodeProcess : public nettest::ChildProcess {
  public:
    NodeProcess(const std::string& script, const std::vector<std::string>& args);
};

}  // namespace testing_support
