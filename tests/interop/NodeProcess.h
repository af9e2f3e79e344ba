#pragma once
// A Node script of the interop folder run as a child process.

#include <string>
#include <vector>

#include "ChildProcess.h"

namespace testing_support {

// Where the interop scripts and their node_modules live.
std::string InteropDir();
// Why the interop tests cannot run here ("" when they can).
std::string NodeMissing();

// Runs `node <InteropDir()>/<script> <args...>`.
class NodeProcess : public ChildProcess {
  public:
    NodeProcess(const std::string& script, const std::vector<std::string>& args);
};

}  // namespace testing_support
