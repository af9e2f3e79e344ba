/*
 * Finds out whether the Node tests can run and starts their scripts as child processes.
 * NodeMissing() looks for the executable and the installed packages, and the constructor builds
 * the command line from the same interop folder.
 */
#include "NodeProcess.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {

namespace fs = std::filesystem;

std::string InteropDir() {
    return std::string(TT_SOURCE_DIR) + "/tests/interop";
}

std::string NodeMissing() {
    const char* path = std::getenv("PATH");
    bool found = false;
    std::string dirs = path ? path : "";
    size_t start = 0;
    // Walks the PATH entries between colons. "<=" lets the loop handle an empty last entry; an
    // empty entry gives plain "node", which is looked up in the current directory.
    while (!found && start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / "node";
        found = ::access(candidate.c_str(), X_OK) == 0;
        start = end + 1;
    }
    if (!found) return "node is not installed";
    for (const char* package : {"socket.io", "socket.io-client"}) {
        // The package.json is checked, not just the folder, so an empty package folder counts as
        // missing. The first package lacking is the one named.
        if (!fs::exists(fs::path(InteropDir()) / "node_modules" / package / "package.json"))
            return std::string("tests/interop/node_modules lacks ") + package +
                   " (run scripts/setup)";
    }
    return "";
}

namespace {

std::vector<std::string> ScriptAndArgs(const std::string& script,
                                       const std::vector<std::string>& args) {
    std::vector<std::string> all = {InteropDir() + "/" + script};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

}  // namespace

NodeProcess::NodeProcess(const std::string& script, const std::vector<std::string>& args) {
    Start("node", ScriptAndArgs(script, args), {}, {.input = true, .errors = false});
}

}  // namespace testing_support
