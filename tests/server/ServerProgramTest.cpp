// The tt-server program as users run it: its help, its refusal of bad settings,
// and a clean shutdown on SIGINT and SIGTERM with clients connected.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <regex>

#include "TempDir.h"
#include "WireClient.h"
#include "net/ChildProcess.h"

namespace {

using nettest::ChildProcess;
using testing_support::TempDir;

// 32 characters long, the length the aes_key check asks for; the IV below has 16. With another
// length the other cases would stop on the key instead of on the setting they are about.
const std::string kKey = "k3y-for-tests-only-0123456789abc";
const std::string kIv = "iv-tests-only-16";

TEST(ServerProgram, HelpListsTheSettings) {
    ChildProcess program;
    ASSERT_TRUE(program.Start(TT_SERVER_PROGRAM, {"--help"}));
    // No keys are given, so help has to work without a complete configuration. The wait is bounded
    // so that a program that keeps running fails the test instead of hanging it.
    EXPECT_EQ(program.Wait(std::chrono::seconds(10)), 0);
    const std::string& output = program.output();
    for (const char* name :
         {"--port", "--plain", "--aes_key", "--data_dir", "--ping_interval_ms", "--maintenance"})
        EXPECT_NE(output.find(name), std::string::npos) << name;
}

TEST(ServerProgram, BadSettingsStopItWithAReason) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    // The rows about port, bind address and unknown names carry a good key and IV, so the reason
    // printed is the one under test. Adding a rule that checks settings earlier may change which
    // message a row gets.
    const Case cases[] = {
        {{"--settings", "/nonexistent/settings.json"}, "cannot read settings file"},
        {{"--aes_key", "short", "--aes_iv", kIv, "--plain"}, "aes_key must be 32 characters"},
        {{"--aes_key", kKey, "--aes_iv", kIv, "--port", "x"}, "port is not an integer"},
        {{"--aes_key", kKey, "--aes_iv", kIv, "--plain", "--bind", "0.0.0.0"},
         "only allowed on a loopback"},
        {{"--aes_key", kKey, "--aes_iv", kIv, "--frobnicate", "1"},
         "unknown setting \"frobnicate\""},
    };
    for (const auto& c : cases) {
        ChildProcess program;
        ASSERT_TRUE(program.Start(TT_SERVER_PROGRAM, c.args));
        // Status 2 marks a refused configuration, as distinct from the 0 of a normal end; the
        // output must also name the cause.
        EXPECT_EQ(program.Wait(std::chrono::seconds(10)), 2) << program.output();
        EXPECT_NE(program.output().find(c.mentions), std::string::npos) << program.output();
    }
}

TEST(ServerProgram, ShutsDownCleanlyOnEitherSignal) {
    // Each signal gets its own data folder and process, because a process ends with the first
    // signal it receives.
    for (int signal : {SIGTERM, SIGINT}) {
        TempDir dir("program");
        ChildProcess program;
        ASSERT_TRUE(program.Start(TT_SERVER_PROGRAM,
                                  {"--plain", "--port", "0", "--threads", "2", "--data_dir",
                                   dir / "data", "--aes_key", kKey, "--aes_iv", kIv}));
        std::string line = program.WaitForLine("listening on");
        ASSERT_FALSE(line.empty()) << "no start line";
        std::smatch port;
        ASSERT_TRUE(std::regex_search(line, port, std::regex(R"(:(\d+) )")));
        testing_support::WireClient client(std::stoi(port[1]));
        ASSERT_TRUE(client.Connect());
        // Waits until the server has logged the connection. A signal sent sooner could arrive
        // before the server knows of the client, and the shutdown would then not be tested with a
        // client connected.
        ASSERT_FALSE(program.WaitForLine("opened from").empty());
        ::kill(program.pid(), signal);
        EXPECT_TRUE(client.WaitClosed());
        // Read after the close, so this is the last thing the server sent on the connection.
        EXPECT_EQ(client.lastFrame(), "41");  // told, not just cut off
        EXPECT_EQ(program.Wait(std::chrono::seconds(10)), 0) << program.output();
        const std::string& output = program.output();
        // The log must name the signal that was sent, so mixing up the two handlers' texts would
        // fail.
        EXPECT_NE(output.find(signal == SIGTERM ? "SIGTERM received" : "SIGINT received"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("tt-server stopped"), std::string::npos) << output;
    }
}

TEST(ServerProgram, MakesItsCertificatesOnFirstStart) {
    TempDir dir("program");
    ChildProcess program;
    // Started without --plain and with an empty data folder, so the certificates have to be made
    // during this start.
    ASSERT_TRUE(program.Start(TT_SERVER_PROGRAM, {"--port", "0", "--data_dir", dir / "data",
                                                  "--aes_key", kKey, "--aes_iv", kIv}));
    std::string line = program.WaitForLine("listening on");
    ASSERT_FALSE(line.empty());
    std::smatch port;
    ASSERT_TRUE(std::regex_search(line, port, std::regex(R"(:(\d+) )")));
    // The request is given the CA file from the data folder, which exists only if the start above
    // created it.
    auto answer = testing_support::HttpGet(std::stoi(port[1]), "/chooseServer?det=android&v=1",
                                           dir / "data/dev-ca.pem");
    EXPECT_EQ(answer.status, 200) << answer.error;
    // The first server must be gone before its key file is overwritten and a second one starts on
    // the same folder.
    EXPECT_EQ(program.Stop(), 0);

    // A damaged CA key is the deployment's to mend: the server stops naming it
    // (status 2, as for bad settings) and leaves the CA as it is.
    const std::string key = dir / "data/dev-ca.key";
    { std::ofstream(key, std::ios::trunc) << "not a key\n"; }
    // The temporary stream above closes at the end of its statement, so the damaged text is on
    // disk before this start reads it.
    ChildProcess damaged;
    ASSERT_TRUE(damaged.Start(TT_SERVER_PROGRAM, {"--port", "0", "--data_dir", dir / "data",
                                                  "--aes_key", kKey, "--aes_iv", kIv}));
    // Here Wait is used without waiting for a start line, since the program is expected to end by
    // itself.
    EXPECT_EQ(damaged.Wait(std::chrono::seconds(10)), 2) << damaged.output();
    EXPECT_NE(damaged.output().find("dev-ca.key"), std::string::npos) << damaged.output();
    std::ifstream kept(key);
    std::string first;
    std::getline(kept, first);
    // A server that replaced the damaged key with a new one would have changed this first line.
    EXPECT_EQ(first, "not a key");
}

}  // namespace
