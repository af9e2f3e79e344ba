/*
 * Checks the store for secrets: its key rules, the modes of its files and folder, and the masking
 * of stored values in the log. The file store keeps one file per key, and its accepted values are
 * also registered with the log, which then prints asterisks in their place. That registration is
 * process-wide, so tests that store a value end with ClearSecrets to keep masking out of later
 * tests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/Log.h"
#include "engine/services/FileSecretStore.h"
#include "engine/services/SecretStore.h"
#include "engine/services/TempFolder.h"

namespace engine {
namespace {

using testing_support::Exists;
using testing_support::ModeOf;
using testing_support::ReadText;
using testing_support::TempFolder;

TEST(FileSecretStore, ValuesAreOwnerOnlyFilesInAnOwnerOnlyFolder) {
    TempFolder dir;
    const std::string folder = dir.File("secrets");
    FileSecretStore store(folder);
    ASSERT_TRUE(store.Set("AT", "EAAB-access-token-123"));
    EXPECT_EQ(ModeOf(store.FileFor("AT")), 0600u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ReadText(store.FileFor("AT")), "EAAB-access-token-123");
    EXPECT_FALSE(Exists(store.FileFor("AT") + ".tmp"));
    log::ClearSecrets();
}

TEST(FileSecretStore, ValuesSurviveANewStoreAndAreReplacedWhole) {
    TempFolder dir;
    {
        FileSecretStore store(dir.File("secrets"));
        ASSERT_TRUE(store.Set("AT", "a-rather-long-first-token"));
        // The second value is shorter on purpose. Writing over the old bytes without truncating
        // would leave "short2er-long-first-token".
        ASSERT_TRUE(store.Set("AT", "short2"));
    }
    FileSecretStore store(dir.File("secrets"));
    EXPECT_EQ(store.Get("AT"), "short2");
    EXPECT_EQ(store.Get("PER"), std::nullopt);
    EXPECT_TRUE(store.Delete("AT"));
    EXPECT_TRUE(store.Delete("AT"));  // already gone is fine
    EXPECT_EQ(store.Get("AT"), std::nullopt);
    log::ClearSecrets();
}

TEST(FileSecretStore, KeysThatCouldLeaveTheFolderAreRefused) {
    // Keys become file names, so separators, a leading dot, white space and the empty key are
    // refused, as is the last one, which is 65 characters long.
    const char* bad[] = {"",
                         "../AT",
                         "a/b",
                         ".hidden",
                         "sp ace",
                         "tab\t",
                         "0123456789012345678901234567890123456789012345678901234567890123x"};
    TempFolder dir;
    FileSecretStore store(dir.File("secrets"));
    for (const char* key : bad) {
        SCOPED_TRACE(key);
        log::Capture capture;
        EXPECT_FALSE(store.Set(key, "value"));
        EXPECT_EQ(store.Get(key), std::nullopt);
        EXPECT_TRUE(capture.Contains("refused the key"));
    }
    // Joined to the folder, the key "../AT" would have landed here, one level above "secrets".
    EXPECT_FALSE(Exists(dir.File("AT")));
    EXPECT_TRUE(SecretStore::IsValidKey("fb_token-2"));
}

TEST(FileSecretStore, AWidenedModeIsClosedAgainOnRead) {
    TempFolder dir;
    FileSecretStore store(dir.File("secrets"));
    ASSERT_TRUE(store.Set("AT", "token-value-xyz"));
    ::chmod(store.FileFor("AT").c_str(), 0644);
    log::Capture capture;
    // A mode that is too wide does not make the read fail; the value is returned and the mode is
    // narrowed again in the same call.
    EXPECT_EQ(store.Get("AT"), "token-value-xyz");
    EXPECT_TRUE(capture.Contains("mode set back to 0600"));
    EXPECT_EQ(ModeOf(store.FileFor("AT")), 0600u);
    log::ClearSecrets();
}

TEST(SecretStore, StoredValuesNeverReachTheLogInTheClear) {
    auto memory = MakeMemorySecretStore();
    ASSERT_TRUE(memory->Set("AT", "EAAGm0PX4ZCps"));
    log::Capture capture;
    // The secret sits inside a longer message, so the log has to search the text and not just
    // compare whole strings.
    log::Info("login with EAAGm0PX4ZCps");
    EXPECT_TRUE(capture.Contains("login with ****"));
    EXPECT_FALSE(capture.Contains("EAAGm0PX4ZCps"));
    log::ClearSecrets();
}

TEST(SecretStore, MemoryStoreKeepsValuesAndCurrentIsWhatWasSet) {
    auto store = MakeMemorySecretStore();
    EXPECT_TRUE(store->Set("PER", "user_friends,email"));
    EXPECT_EQ(store->Get("PER"), "user_friends,email");
    // The memory store applies key rules as well, although it has no folder to leave.
    EXPECT_FALSE(store->Set("../x", "v"));
    SecretStore* before = SecretStore::Current();
    SecretStore::SetCurrent(store.get());
    EXPECT_EQ(SecretStore::Current(), store.get());
    SecretStore::SetCurrent(before);
    log::ClearSecrets();
}

}  // namespace
}  // namespace engine
