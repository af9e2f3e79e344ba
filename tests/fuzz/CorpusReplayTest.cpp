// Feeds every seed of the fuzz corpus through the fuzz bodies with the normal
// compiler: each must keep its invariants, seeds named good_* must be
// accepted and seeds named bad_* refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FuzzEntries.h"

namespace {

namespace fs = std::filesystem;

using Body = fuzzing::Outcome (*)(const std::uint8_t*, size_t);

// The folder name is both the corpus subfolder and the suffix of the generated test's name, so it
// must be unique and limited to characters GoogleTest allows there.
struct Target {
    const char* folder;
    Body body;
};

const Target kTargets[] = {
    {"envelope", &fuzzing::FuzzEnvelope},
    {"frame", &fuzzing::FuzzFrame},
    {"web", &fuzzing::FuzzWebTarget},
    {"response", &fuzzing::FuzzResponse},
    {"png", &fuzzing::FuzzPng},
    {"address", &fuzzing::FuzzAddress},
    {"http", &fuzzing::FuzzHttp},
    {"layout", &fuzzing::FuzzLayout},
    {"preferences", &fuzzing::FuzzPreferences},
    {"settings", &fuzzing::FuzzSettings},
    {"script", &fuzzing::FuzzScript},
};

// Binary mode keeps the seed's bytes unchanged on every platform. A file that cannot be opened
// reads as an empty string.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EverySeedKeepsItsInvariantsAndItsVerdict) {
    const Target& target = GetParam();
    fs::path folder = fs::path(TT_SOURCE_DIR) / "tests/fuzz/corpus" / target.folder;
    // This has to stop the test, because the directory iterator below throws on a missing folder.
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().filename().string();
        std::string bytes = Read(entry.path());
        auto outcome =
            target.body(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_TRUE(outcome.held) << target.folder << "/" << name;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. Seeds with neither prefix are checked for their invariants alone.
        if (name.rfind("good_", 0) == 0) {
            EXPECT_TRUE(outcome.accepted) << target.folder << "/" << name;
        } else if (name.rfind("bad_", 0) == 0) {
            EXPECT_FALSE(outcome.accepted) << target.folder << "/" << name;
        }
        ++seeds;
    }
    // Without a minimum, an empty folder would pass with nothing replayed.
    EXPECT_GE(seeds, 4) << "the corpus of " << target.folder << " is nearly empty";
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.folder); });

// Inputs that once were hard cases stay covered even without a corpus file.
TEST(CorpusReplay, EdgeInputsKeepTheirInvariants) {
    std::string deepObject;
    // Each level adds five characters in front and one brace behind, giving 600001 bytes of
    // properly closed JSON.
    for (int i = 0; i < 100000; ++i) deepObject += "{\"a\":";
    deepObject += "1" + std::string(100000, '}');
    const std::string inputs[] = {
        // Closed nesting far past any limit: printing or copying it would recurse.
        "42[\"x\"," + std::string(150000, '[') + std::string(150000, ']') + "]",
        "42[\"res\"," + deepObject + "]",
        deepObject,
        std::string("\0", 1),
        std::string(1, '\xff'),
        "4" + std::string(100000, '['),
        "42[\"req\"," + std::string(5000, '{'),
        "====",
        "0{\"sid\":1}",
        std::string(70000, 'A'),
    };
    // Every input goes to every target, whatever format it was written for. Only the invariants
    // count here, not whether the input is accepted.
    for (const Target& target : kTargets) {
        for (const std::string& input : inputs) {
            auto outcome =
                target.body(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
            // Some inputs run to hundreds of thousands of bytes, so the message shows just the
            // first 20.
            EXPECT_TRUE(outcome.held) << target.folder << ": " << input.substr(0, 20);
        }
    }
}

}  // namespace
