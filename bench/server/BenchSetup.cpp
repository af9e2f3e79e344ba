/*
 * Stores a bench's command line as text and prepares the process for a run. Parse fills values_,
 * and Number, Text and Given only look things up there, so it has to run first. Numbers are
 * converted at lookup, so a malformed one is reported by Number and not by Parse.
 */
#include "BenchSetup.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/Json.h"

namespace bench {

namespace {

// The whole text must be consumed: "12x" and "" fail, and "1.5" fails as an int because parsing
// stops at the dot. `out` changes only on success.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    T value{};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return false;
    out = value;
    return true;
}

}  // namespace

bool BenchArgs::Parse(int argc, char** argv, std::initializer_list<std::string_view> names,
                      std::initializer_list<std::string_view> switches) {
    for (int i = 1; i < argc; ++i) {
        std::string_view name = argv[i];
        if (std::find(switches.begin(), switches.end(), name) != switches.end()) {
            values_[std::string(name)] = "";
            continue;
        }
        // The value itself is not checked, so "-5" can follow a name; a repeated name keeps its
        // last value.
        if (std::find(names.begin(), names.end(), name) == names.end() || i + 1 == argc)
            return false;
        values_[std::string(name)] = argv[++i];
    }
    return true;
}

bool BenchArgs::Number(std::string_view name, int& out) const {
    auto it = values_.find(name);
    return it == values_.end() || ParseNumber(it->second, out);
}

bool BenchArgs::Number(std::string_view name, double& out) const {
    auto it = values_.find(name);
    return it == values_.end() || ParseNumber(it->second, out);
}

void BenchArgs::Text(std::string_view name, std::string& out) const {
    if (auto it = values_.find(name); it != values_.end()) out = it->second;
}

bool BenchArgs::Given(std::string_view name) const {
    return values_.find(name) != values_.end();
}

void RaiseDescriptorLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // With a soft limit of 1024 and a hard one of 4096, the soft one becomes 4096; if refused,
        // the old limit stays.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

bool ReadKeys(std::string_view program, std::string& key, std::string& iv) {
    std::ifstream in(TT_DEV_SETTINGS);
    std::stringstream text;
    text << in.rdbuf();
    // Parsing without exceptions turns a missing or malformed file into a non-object, which ends
    // in the message below.
    auto settings = engine::Json::parse(text.str(), nullptr, false);
    if (settings.is_object()) {
        key = settings.value("aes_key", "");
        iv = settings.value("aes_iv", "");
        if (key.size() == 32 && iv.size() == 16) return true;
    }
    std::fprintf(stderr, "%.*s: cannot read the key and IV from %s\n",
                 static_cast<int>(program.size()), program.data(), TT_DEV_SETTINGS);
    return false;
}

std::filesystem::path DataFolder(std::string_view program) {
    return std::filesystem::temp_directory_path() /
           (std::string(program) + "-" + std::to_string(::getpid()));
}

}  // namespace bench
