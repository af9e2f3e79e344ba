/*
 * Checks that a device identifier is made once per data folder, survives a reload and is replaced
 * when its file is damaged, and that the platform and descriptions follow the settings and the
 * installed info. These values are process-wide, so the fixture resets them after each test.
 * ForgetIdentifier drops the remembered value, which makes the next request depend on the file.
 */
#include "engine/services/Device.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/Log.h"
#include "engine/services/DataDir.h"
#include "engine/services/Settings.h"
#include "engine/services/TempFolder.h"

namespace engine {
namespace {

using testing_support::Exists;
using testing_support::ModeOf;
using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

// Accepts exactly 32 lower-case hex digits, the form of a newly made identifier. This is stricter
// than loading, which also takes upper-case letters.
bool LooksLikeId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

class DeviceTest : public ::testing::Test {
  protected:
    void TearDown() override {
        SetDataDir("");
        Device::ForgetIdentifier();
        Device::SetInfo(nullptr);
        Settings::Reset(Json::object());
    }
};

TEST_F(DeviceTest, TheIdentifierIsMadeOnceAndStaysAcrossLoads) {
    TempFolder dir;
    SetDataDir(dir.path());
    // An identifier remembered from earlier in the process would otherwise be returned without
    // touching the new folder.
    Device::ForgetIdentifier();
    const std::string first = Device::UniqueIdentifier();
    EXPECT_TRUE(LooksLikeId(first)) << first;
    EXPECT_EQ(ModeOf(dir.File("device-id")), 0600u);
    Device::ForgetIdentifier();  // as a new start of the game would
    EXPECT_EQ(Device::UniqueIdentifier(), first);
    EXPECT_EQ(LoadOrCreateDeviceId(dir.File("device-id")), first);
}

TEST_F(DeviceTest, EachDataFolderGetsItsOwnIdentifier) {
    TempFolder a, b;
    std::set<std::string> ids = {LoadOrCreateDeviceId(a.File("device-id")),
                                 LoadOrCreateDeviceId(b.File("device-id"))};
    EXPECT_EQ(ids.size(), 2u);
}

TEST_F(DeviceTest, ADamagedIdentifierFileIsReplacedAndKeptAside) {
    // The contents are empty, not hex at all, 32 characters with a wrong last one, and 34 valid
    // digits, so both length and alphabet are tested.
    const char* damaged[] = {"", "not-an-id", "0123456789abcdef0123456789abcdeZ",
                             "0123456789abcdef0123456789abcdef00"};
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        TempFolder dir;
        WriteText(dir.File("device-id"), content);
        log::Capture capture;
        const std::string id = LoadOrCreateDeviceId(dir.File("device-id"));
        EXPECT_TRUE(LooksLikeId(id));
        EXPECT_TRUE(capture.Contains("does not hold a device id"));
        EXPECT_EQ(ReadText(dir.File("device-id.corrupt")), content);
        // Getting the same identifier again shows that the replacement was written to the file.
        EXPECT_EQ(LoadOrCreateDeviceId(dir.File("device-id")), id);
    }
    TempFolder dir;
    // Surrounding white space is trimmed and upper-case letters are kept as they are, so this file
    // counts as intact.
    WriteText(dir.File("device-id"), "  0123456789ABCDEF0123456789abcdef\n");
    EXPECT_EQ(LoadOrCreateDeviceId(dir.File("device-id")), "0123456789ABCDEF0123456789abcdef");
    EXPECT_FALSE(Exists(dir.File("device-id.corrupt")));
}

TEST_F(DeviceTest, ThePlatformIsAndroidUnlessTheSettingSaysIphone) {
    // An empty or unknown setting falls back to android.
    const std::pair<const char*, const char*> cases[] = {
        {"android", "android"}, {"iphone", "iphone"}, {"", "android"}, {"windows", "android"}};
    for (const auto& [setting, platform] : cases) {
        Settings::Reset(Json{{"platform", setting}});
        EXPECT_EQ(Device::Platform(), platform) << setting;
        EXPECT_EQ(Device::IsIPhone(), std::string(platform) == "iphone");
    }
}

TEST_F(DeviceTest, DescriptionsComeFromTheInstalledInfo) {
    // With no info installed, the built-in descriptions must still have some text.
    EXPECT_FALSE(Device::OperatingSystem().empty());
    EXPECT_FALSE(Device::Model().empty());
    FakeDeviceInfo fake("fixed-id", "Android OS 13 / API-33", "Pixel 7");
    Device::SetInfo(&fake);
    EXPECT_EQ(Device::UniqueIdentifier(), "fixed-id");
    EXPECT_EQ(Device::OperatingSystem(), "Android OS 13 / API-33");
    EXPECT_EQ(Device::Model(), "Pixel 7");
}

}  // namespace
}  // namespace engine
