/*
 * Checks which addresses Application::OpenURL hands to the installed opener, how refusals and
 * failures are logged, and how StartProgram passes an argument to a child process. The fixture
 * installs a recording opener before each of its tests, so no real browser is started. The
 * launcher tests go around Application and start either a small script or a path that does not
 * exist.
 */
#include "engine/services/Application.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "engine/Log.h"
#include "engine/services/ProgramLauncher.h"
#include "engine/services/TempFolder.h"

namespace engine {
namespace {

using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override { Application::SetOpener(&opener); }
    // The opener is a member of the fixture, so the global pointer must be cleared before the
    // fixture is destroyed.
    void TearDown() override { Application::SetOpener(nullptr); }
    RecordingUrlOpener opener;
};

TEST_F(ApplicationTest, OpensOnlyWebAndMailAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"https://play.google.com/store/apps/details?id=com.example.tt", true},
        {"http://127.0.0.1:8080/home/GetConfiguration/3", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:support@example.com?subject=Hi", true},
        {"market://details?id=com.example.tt", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-oProxyCommand=evil", false},
        {"http:/example.com", false},
        {"https:///path-only", false},
        {"mailto:", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nsecond", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases) {
        EXPECT_EQ(Application::OpenURL(url), allowed) << url;
    }
    // Four of the cases are allowed, so a count of four also shows that no refused address reached
    // the opener.
    ASSERT_EQ(opener.opened.size(), 4u);
    EXPECT_EQ(opener.opened[0], "https://play.google.com/store/apps/details?id=com.example.tt");
    EXPECT_EQ(opener.opened[3], "mailto:support@example.com?subject=Hi");
}

TEST_F(ApplicationTest, RefusalsAreLoggedWithoutForgingLines) {
    log::Capture capture;
    EXPECT_FALSE(Application::OpenURL("ftp://x\r\n[error] forged"));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].find('\n'), std::string::npos);
    // The carriage return and the line feed each become one question mark, which keeps the message
    // on a single line.
    EXPECT_TRUE(capture.Contains("OpenURL refused \"ftp://x??[error] forged\""));
}

TEST_F(ApplicationTest, AnOpenerThatFailsIsReported) {
    opener.answer = false;
    log::Capture capture;
    EXPECT_FALSE(Application::OpenURL("https://example.com/"));
    EXPECT_TRUE(capture.Contains("could not open"));
}

TEST(ProgramLauncher, TheAddressIsOneArgumentAndNoShellReadsIt) {
    TempFolder dir;
    const std::string script = dir.File("opener.sh");
    const std::string out = dir.File("args.txt");
    // The script writes its argument count and then its first argument, so one unsplit address
    // gives "1", a line break and the address.
    WriteText(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + out + "\"\n");
    ::chmod(script.c_str(), 0700);
    // If a shell parsed this address, the semicolon would start a touch command that creates the
    // "pwned" file checked for below.
    const std::string url =
        "https://example.com/a;touch$IFS" + dir.File("pwned") + "&b=$(id)`id`|x'\"";
    pid_t child = StartProgram(script, {url});
    ASSERT_GT(child, 0);
    int status = 0;
    // The child writes args.txt on its own time, so it must have exited before the file is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadText(out), "1\n" + url + "\n");
    EXPECT_FALSE(testing_support::Exists(dir.File("pwned")));
}

TEST(ProgramLauncher, AMissingProgramFailsCleanly) {
    log::Capture capture;
    EXPECT_EQ(StartProgram("/nonexistent/xdg-open", {"https://example.com/"}), -1);
    EXPECT_TRUE(capture.Contains("Cannot start /nonexistent/xdg-open"));
    XdgUrlOpener opener("/nonexistent/xdg-open");
    EXPECT_FALSE(opener.Open("https://example.com/"));
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
}

}  // namespace
}  // namespace engine
