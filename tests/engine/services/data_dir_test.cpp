/*
 * Checks how DataDir chooses its folder: an explicit choice comes first, then a usable
 * XDG_DATA_HOME, then a folder under HOME. The variables point into a temporary folder, and the
 * choice, which is process-wide, is cleared after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/services/DataDir.h"
#include "engine/services/TempFolder.h"

namespace engine {
namespace {

using testing_support::ModeOf;
using testing_support::ScopedEnv;
using testing_support::TempFolder;

class DataDirTest : public ::testing::Test {
  protected:
    void TearDown() override { SetDataDir(""); }
};

TEST_F(DataDirTest, TheChosenFolderWinsAndIsCreatedOwnerOnly) {
    TempFolder dir;
    const std::string xdgFolder = dir.File("xdg");
    ScopedEnv xdg("XDG_DATA_HOME", xdgFolder.c_str());
    // The trailing slash is dropped from the result, and both missing levels, "chosen" and "data",
    // are created.
    SetDataDir(dir.File("chosen/data/"));
    EXPECT_EQ(DataDir(), dir.File("chosen/data"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("chosen/data")));
    EXPECT_EQ(ModeOf(dir.File("chosen/data")), 0700u);
    EXPECT_EQ(PersistentDataPath(), DataDir());
    EXPECT_EQ(DataFile("testTexture.png"), dir.File("chosen/data/testTexture.png"));
}

TEST_F(DataDirTest, WithoutAChoiceTheXdgFolderThenTheHomeFolderIsUsed) {
    TempFolder dir;
    struct Case {
        bool set;
        std::string xdg;
        std::string expected;
    };
    // An unset, an empty and a relative XDG value all fall back to HOME. The flag is needed
    // because an empty string alone could not express "unset".
    const Case cases[] = {
        {true, dir.File("xdg"), dir.File("xdg/table-tennis")},
        {false, "", dir.File("home/.local/share/table-tennis")},
        {true, "", dir.File("home/.local/share/table-tennis")},
        {true, "relative/path", dir.File("home/.local/share/table-tennis")},
    };
    const std::string homeFolder = dir.File("home");
    ScopedEnv home("HOME", homeFolder.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set ? c.xdg : "(unset)");
        ScopedEnv xdg("XDG_DATA_HOME", c.set ? c.xdg.c_str() : nullptr);
        // Clearing the choice makes DataDir follow the environment set for this round.
        SetDataDir("");
        EXPECT_EQ(DataDir(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
}

}  // namespace
}  // namespace engine
