/*
 * Exercises the key-value store in its file and memory forms through the shared Preferences
 * interface. A file store reads its file when constructed, keeps changes in memory and writes them
 * on Save by way of a ".tmp" neighbour, so most tests open a second store on the same path to see
 * what really reached the disk. Input that cannot be used is moved to a ".corrupt" name instead of
 * being lost. FillSample and ExpectSample are a pair: a value changed in one must be changed in
 * the other.
 */
#include "engine/services/Preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/Log.h"
#include "engine/services/FilePreferences.h"
#include "engine/services/MemoryPreferences.h"
#include "engine/services/TempFolder.h"

namespace engine {
namespace {

using testing_support::Exists;
using testing_support::ModeOf;
using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

// Keys and values the game keeps, one of each kind.
void FillSample(Preferences& prefs) {
    prefs.SetInt("tableID", 3);
    // ExpectSample reads this with a fallback of 5, which shows that a stored zero is not taken
    // for a missing key.
    prefs.SetInt("PrevMatch", 0);
    prefs.SetInt("TotMatch", -7);
    prefs.SetFloat("volume", 0.25f);
    // A float without a fraction must come back as a float. Were it reloaded as the integer 2,
    // GetFloat would treat it as another type and return the fallback of -1.
    prefs.SetFloat("whole", 2.0f);
    prefs.SetString("batcolor", "#d00a0c");
    prefs.SetString("SAVEDATA", R"({"en":"TUD","data":{"round":"1"}})");
    // An empty string is a stored value: HasKey reports it, and a read returns it in place of the
    // fallback.
    prefs.SetString("SSN", "");
    // Quotes, a line break and a non-ASCII letter have to survive JSON escaping in both
    // directions.
    prefs.SetString("name", "Zoë \"the wall\"\nTL-1111");
}

void ExpectSample(const Preferences& prefs) {
    EXPECT_EQ(prefs.GetInt("tableID"), 3);
    EXPECT_EQ(prefs.GetInt("PrevMatch", 5), 0);
    EXPECT_EQ(prefs.GetInt("TotMatch"), -7);
    EXPECT_FLOAT_EQ(prefs.GetFloat("volume"), 0.25f);
    EXPECT_FLOAT_EQ(prefs.GetFloat("whole", -1), 2.0f);
    EXPECT_EQ(prefs.GetString("batcolor"), "#d00a0c");
    EXPECT_EQ(prefs.GetString("SAVEDATA"), R"({"en":"TUD","data":{"round":"1"}})");
    EXPECT_TRUE(prefs.HasKey("SSN"));
    EXPECT_EQ(prefs.GetString("SSN", "fallback"), "");
    EXPECT_EQ(prefs.GetString("name"), "Zoë \"the wall\"\nTL-1111");
}

TEST(FilePreferences, ValuesSurviveSaveAndReloadWithTheirTypes) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    {
        // The inner scope destroys the first store, so the values checked below can come only from
        // the file.
        FilePreferences prefs(path);
        FillSample(prefs);
        ASSERT_TRUE(prefs.Save());
    }
    FilePreferences again(path);
    ExpectSample(again);
    // The temporary file is gone once a save has succeeded.
    EXPECT_FALSE(Exists(path + ".tmp"));
}

TEST(FilePreferences, NothingReachesTheDiskBeforeSave) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    FilePreferences prefs(path);
    prefs.SetInt("HELP", 1);
    EXPECT_FALSE(Exists(path));
    // This store loads while no file exists and starts empty. It does not see what the first store
    // holds in memory.
    FilePreferences other(path);
    EXPECT_FALSE(other.HasKey("HELP"));
    ASSERT_TRUE(prefs.Save());
    FilePreferences after(path);
    EXPECT_EQ(after.GetInt("HELP"), 1);
}

// One key read through all three getters. A true flag marks the getter that must return the stored
// value; the other getters must return their own fallback.
struct WrongTypeCase {
    const char* key;
    int intFallback;
    float floatFallback;
    const char* textFallback;
    bool intReads, floatReads, textReads;
};

TEST(FilePreferences, ReadsOfAnotherTypeGetTheFallback) {
    // key holds: "i" int 4, "f" float 1.5, "s" text "4"
    const WrongTypeCase cases[] = {
        {"i", -1, -1.0f, "none", true, false, false},
        {"f", -1, -1.0f, "none", false, true, false},
        {"s", -1, -1.0f, "none", false, false, true},
        {"missing", -1, -1.0f, "none", false, false, false},
    };
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    {
        FilePreferences prefs(path);
        prefs.SetInt("i", 4);
        prefs.SetFloat("f", 1.5f);
        prefs.SetString("s", "4");
        ASSERT_TRUE(prefs.Save());
    }
    FilePreferences memory(path);  // also read back from the file
    // Types are not converted into one another: the int 4 is not readable as 4.0, and the text "4"
    // is not readable as an int.
    for (const WrongTypeCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(memory.GetInt(c.key, c.intFallback), c.intReads ? 4 : c.intFallback);
        EXPECT_FLOAT_EQ(memory.GetFloat(c.key, c.floatFallback),
                        c.floatReads ? 1.5f : c.floatFallback);
        EXPECT_EQ(memory.GetString(c.key, c.textFallback),
                  c.textReads ? std::string("4") : std::string(c.textFallback));
    }
}

TEST(FilePreferences, ADamagedFileIsReportedKeptAsideAndReplacedByAnEmptyStore) {
    // In order: an object cut short, an array, no content at all, a bare JSON string, and bytes
    // that are not UTF-8. Valid JSON is not enough, because the root has to be an object.
    const char* damaged[] = {"{\"tableID\": 3,", "[1, 2, 3]", "", "\"text\"", "\xff\xfe{}"};
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        TempFolder dir;
        const std::string path = dir.File("prefs.json");
        WriteText(path, content);
        log::Capture capture;
        FilePreferences prefs(path);
        EXPECT_TRUE(capture.Contains("damaged"));
        EXPECT_TRUE(capture.Contains(path + ".corrupt"));
        EXPECT_FALSE(prefs.HasKey("tableID"));
        EXPECT_EQ(ReadText(path + ".corrupt"), content);
        // The damaged file is moved, not copied, which leaves the path free for the next save.
        EXPECT_FALSE(Exists(path));
        prefs.SetInt("tableID", 2);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(FilePreferences(path).GetInt("tableID"), 2);
        // Saving and loading a good file afterwards leaves the set-aside copy as it was.
        EXPECT_EQ(ReadText(path + ".corrupt"), content);
    }
}

TEST(FilePreferences, AnOlderDamagedCopyIsNotOverwritten) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    WriteText(path + ".corrupt", "first damage");
    WriteText(path, "second damage");
    FilePreferences prefs(path);
    EXPECT_EQ(ReadText(path + ".corrupt"), "first damage");
    // With ".corrupt" already taken, the new copy gets a numbered suffix, so the evidence of both
    // failures is kept.
    EXPECT_EQ(ReadText(path + ".corrupt.1"), "second damage");
}

TEST(FilePreferences, AnUnreadableFileIsReportedAndKeptAside) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    std::filesystem::create_directory(path);  // opens, but cannot be read
    log::Capture capture;
    FilePreferences prefs(path);
    EXPECT_TRUE(capture.Contains("[error] Preferences:"));
    // Setting aside works on a directory too. Without that, the directory would keep blocking the
    // path and the save below could not put a file there.
    EXPECT_TRUE(std::filesystem::is_directory(path + ".corrupt"));
    prefs.SetString("SSN", "GUEST");
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(FilePreferences(path).GetString("SSN"), "GUEST");
}

TEST(FilePreferences, ALeftoverTemporaryFileDoesNotReplaceTheStoredValues) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    {
        FilePreferences prefs(path);
        prefs.SetInt("TotWin", 9);
        ASSERT_TRUE(prefs.Save());
    }
    // A save that died half-way through writing its temporary file.
    WriteText(path + ".tmp", "{\"TotWin\": 1");
    FilePreferences prefs(path);
    EXPECT_EQ(prefs.GetInt("TotWin"), 9);
    // Constructing the store already removed the leftover; no save has happened yet at this point.
    EXPECT_FALSE(Exists(path + ".tmp"));
    prefs.SetInt("TotWin", 10);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(FilePreferences(path).GetInt("TotWin"), 10);
}

TEST(FilePreferences, ASaveThatCannotWriteKeepsTheOldContent) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    {
        FilePreferences prefs(path);
        prefs.SetInt("TotWin", 9);
        ASSERT_TRUE(prefs.Save());
    }
    const std::string before = ReadText(path);
    // Opened before the obstacle is created, because opening a store also deals with a leftover
    // ".tmp".
    FilePreferences prefs(path);
    prefs.SetInt("TotWin", 10);
    // Something in the way of the temporary file: the write cannot start.
    std::filesystem::create_directories(path + ".tmp/busy");
    log::Capture capture;
    // The path is a directory with a child in it, so it can neither be opened for writing nor
    // removed like a plain file. Save must report this and leave the real file untouched.
    EXPECT_FALSE(prefs.Save());
    EXPECT_TRUE(capture.Contains("[error] Preferences: not saved"));
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(prefs.GetInt("TotWin"), 10);  // still in memory for the next try
    std::filesystem::remove_all(path + ".tmp");
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(FilePreferences(path).GetInt("TotWin"), 10);
}

TEST(FilePreferences, AnUnwritableFolderKeepsTheOldContent) {
    // The superuser may write despite the mode bits, so the save would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TempFolder dir;
    const std::string folder = dir.File("data");
    const std::string path = folder + "/prefs.json";
    std::filesystem::create_directory(folder);
    {
        FilePreferences prefs(path);
        prefs.SetInt("TotWin", 9);
        ASSERT_TRUE(prefs.Save());
    }
    FilePreferences prefs(path);
    prefs.SetInt("TotWin", 10);
    // Read and search rights without write: the existing file stays reachable, but no temporary
    // file can be created beside it.
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(prefs.Save());
    // Write access comes back before the check, which also lets the folder's content be deleted
    // afterwards.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(FilePreferences(path).GetInt("TotWin"), 9);
}

TEST(FilePreferences, TheFileIsOwnerOnlyAndItsFolderIsCreated) {
    TempFolder dir;
    // Neither "new" nor "nested" exists yet, so the store has to create both levels.
    const std::string path = dir.File("new/nested/prefs.json");
    FilePreferences prefs(path);
    prefs.SetInt("RTI", 2);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST(FilePreferences, MembersOfOtherKindsAreKeptButNotRead) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    WriteText(path, R"({"flag": true, "list": [1, 2], "n": 12345678901, "RTI": 3})");
    {
        FilePreferences prefs(path);
        EXPECT_TRUE(prefs.HasKey("flag"));
        EXPECT_EQ(prefs.GetInt("flag", -1), -1);
        EXPECT_EQ(prefs.GetString("list", "x"), "x");
        EXPECT_EQ(prefs.GetInt("n", -1), -1);  // beyond a 32-bit int
        EXPECT_EQ(prefs.GetInt("RTI"), 3);
        // Saving without a change must still write back the members that no getter can read. The
        // number 12345678901 exceeds the int limit of 2147483647, yet it must not be cut down or
        // dropped.
        ASSERT_TRUE(prefs.Save());
    }
    Json saved = Json::parse(ReadText(path));
    EXPECT_EQ(saved["flag"], true);
    EXPECT_EQ(saved["list"].size(), 2u);
    EXPECT_EQ(saved["n"].get<std::int64_t>(), 12345678901LL);
}

TEST(FilePreferences, ValuesJsonCannotHoldAreRefusedOrRepaired) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    FilePreferences prefs(path);
    prefs.SetFloat("speed", 1.0f);
    log::Capture capture;
    prefs.SetFloat("speed", std::numeric_limits<float>::quiet_NaN());
    prefs.SetFloat("speed", std::numeric_limits<float>::infinity());
    prefs.SetInt("", 4);
    prefs.SetString("name", "bad \xff byte");
    // One log line for each of the four calls above: NaN, infinity, the empty key and the invalid
    // byte.
    EXPECT_EQ(capture.lines().size(), 4u);
    // A refused value leaves the earlier one in place, so the key is neither cleared nor set to
    // zero.
    EXPECT_FLOAT_EQ(prefs.GetFloat("speed"), 1.0f);
    EXPECT_FALSE(prefs.HasKey(""));
    ASSERT_TRUE(prefs.Save());
    FilePreferences again(path);
    // The repair happens when the value is set, so memory and file agree before and after a
    // reload.
    EXPECT_EQ(again.GetString("name"), prefs.GetString("name"));
    // The three bytes are the UTF-8 form of U+FFFD, the replacement character, standing where the
    // single bad byte was.
    EXPECT_EQ(again.GetString("name"), "bad \xef\xbf\xbd byte");
}

TEST(FilePreferences, DeleteKeyAndDeleteAllReachTheFileOnSave) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    FilePreferences prefs(path);
    FillSample(prefs);
    prefs.DeleteKey("SAVEDATA");
    // Deleting a key that was not stored is harmless and does not disturb the save.
    prefs.DeleteKey("never-there");
    ASSERT_TRUE(prefs.Save());
    FilePreferences again(path);
    EXPECT_FALSE(again.HasKey("SAVEDATA"));
    EXPECT_TRUE(again.HasKey("tableID"));
    again.DeleteAll();
    ASSERT_TRUE(again.Save());
    EXPECT_FALSE(FilePreferences(path).HasKey("tableID"));
}

TEST(MemoryPreferences, KeepsTypesAndCountsSaves) {
    MemoryPreferences prefs;
    FillSample(prefs);
    ExpectSample(prefs);
    EXPECT_EQ(prefs.saves(), 0);
    EXPECT_TRUE(prefs.Save());
    prefs.SetSaveFails(true);
    EXPECT_FALSE(prefs.Save());
    // The counter counts calls to Save, including the one that was told to fail.
    EXPECT_EQ(prefs.saves(), 2);
    // The memory store is as strict about types as the file store: tableID is an int, so a float
    // read gets the fallback.
    EXPECT_EQ(prefs.GetFloat("tableID", 9.0f), 9.0f);
}

TEST(Preferences, CurrentIsWhatWasSet) {
    auto prefs = MakeMemoryPreferences();
    // The current store is a process-wide raw pointer, while the store here belongs to a local
    // smart pointer. The earlier value is put back so that no later test finds a dangling one.
    Preferences* before = Preferences::Current();
    Preferences::SetCurrent(prefs.get());
    EXPECT_EQ(Preferences::Current(), prefs.get());
    Preferences::SetCurrent(before);
    TempFolder dir;
    auto file = MakeFilePreferences(dir.File("p.json"));
    file->SetInt("HELP", 1);
    EXPECT_TRUE(file->Save());
    EXPECT_TRUE(Exists(dir.File("p.json")));
}

}  // namespace
}  // namespace engine
