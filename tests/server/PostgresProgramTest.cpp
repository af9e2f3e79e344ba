// tt-server on a PostgreSQL as an instance of a cluster runs it: started with a
// postgresql:// address it migrates the empty database, signs a guest in, and
// started again finds the schema and the guest's account as they were.

#include <gtest/gtest.h>

#include <regex>

#include "SignInLine.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "TestServer.h"
#include "net/ChildProcess.h"
#include "server/AccountStore.h"
#include "server/Storage.h"

namespace {

using testing_support::kServerIv;
using testing_support::kServerKey;

int PortOf(const std::string& line) {
    std::smatch port;
    return std::regex_search(line, port, std::regex(R"(:(\d+) )")) ? std::stoi(port[1]) : 0;
}

TEST(PostgresProgram, StartsMigratesAndSignsAGuestIn) {
    std::string skip, error;
    const std::string database =
        servertest::FreshDatabase(server::SqlEngine::PostgreSQL, skip, error);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(error.empty()) << error;
    // "postgresql://tt:<password>@...": what must never reach the log.
    const size_t colon = database.find(':', std::string_view("postgresql://").size());
    const std::string password = database.substr(colon + 1, database.find('@') - colon - 1);
    // An empty password would be found in any output and a very short one could turn up by chance,
    // so the log check below needs some length.
    ASSERT_GE(password.size(), 8u);
    testing_support::TempDir dir("pgprogram");
    // Both starts use these same arguments, so the second meets the database the first one left.
    // Port 0 lets the system pick a free port, which is why the port is read back from the output.
    const std::vector<std::string> args = {
        "--plain",    "--port", "0",         "--threads", "2",        "--data_dir", dir / "data",
        "--database", database, "--aes_key", kServerKey,  "--aes_iv", kServerIv};
    std::int64_t guest = 0;
    {
        nettest::ChildProcess program;
        ASSERT_TRUE(program.Start(TT_SERVER_PROGRAM, args));
        const int port = PortOf(program.WaitForLine("listening on"));
        ASSERT_GT(port, 0) << program.output();
        EXPECT_NE(program.output().find("schema now at version " +
                                        std::to_string(server::Storage::LatestVersion())),
                  std::string::npos)
            << program.output();

        testing_support::WireClient client(port);
        ASSERT_TRUE(client.Connect());
        const protocol::EnvelopeCodec codec(kServerKey, kServerIv);
        ASSERT_TRUE(
            client.Emit("req", *codec.Seal(testing_support::GuestSignupEnvelope("pg-device"))));
        std::optional<engine::Json> answer;
        // Other messages may arrive before the profile, so up to ten answers are read until
        // "user_data" turns up.
        for (int i = 0; i < 10 && !(answer && (*answer)["en"] == "user_data"); ++i)
            answer = testing_support::NextAnswer(client, codec);
        ASSERT_TRUE(answer && (*answer)["en"] == "user_data") << program.output();
        const engine::Json& data = (*answer)["data"];
        EXPECT_TRUE(data["coins"].is_number_integer());
        EXPECT_FALSE(data["secret"].get<std::string>().empty());
        guest = std::stoll(data["id"].get<std::string>());
        // Stopping first lets the password search cover the shutdown output too.
        EXPECT_EQ(program.Stop(), 0);
        EXPECT_EQ(program.output().find(password), std::string::npos) << "password in the log";
    }
    // Started again: nothing to migrate, and the account is there.
    nettest::ChildProcess again;
    ASSERT_TRUE(again.Start(TT_SERVER_PROGRAM, args));
    ASSERT_GT(PortOf(again.WaitForLine("listening on")), 0) << again.output();
    EXPECT_EQ(again.output().find("schema now at version"), std::string::npos) << again.output();
    EXPECT_EQ(again.Stop(), 0);

    // Reads the account straight from the database once the second server has stopped, so the
    // result does not depend on a server's answer.
    server::Storage storage;
    ASSERT_TRUE(storage.Open(database));
    auto account = server::AccountStore(storage).FindById(guest);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->deviceId, "pg-device");
}

}  // namespace
