#pragma once
// Two tt-server instances of one game for end-to-end tests: each on a loopback
// port and a data folder of its own, both on one throw-away PostgreSQL (the
// bank) and one throw-away Redis (the cluster), with short leases so that a
// killed instance's matches are taken over within seconds. Games connect to
// either one: StartGameOn(At(i), ...). Instance 0 is the OnlinePlay `server`.
// Skips when PostgreSQL or Redis is not on the machine.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "cluster/ThrowAwayPostgres.h"
#include "cluster/ThrowAwayRedis.h"
#include "net/OnlinePlay.h"
#include "net/ServerBooks.h"

namespace nettest {

class TwoServers : public OnlinePlay {
  protected:
    // Short enough for a killed instance's matches to move within seconds, long
    // enough that a live instance slowed down (a sanitized build on a busy
    // machine) never misses a renewal and has its match taken over.
    static constexpr int kLeaseMs = 5000;

    void SetUp() override {
        OnlinePlay::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (std::string why = clustertest::ThrowAwayPostgres::Unavailable(); !why.empty())
            GTEST_SKIP() << "two instances need PostgreSQL: " << why;
        if (std::string why = clustertest::ThrowAwayRedis::Unavailable(); !why.empty())
            GTEST_SKIP() << "two instances need Redis: " << why;
        std::string error;
        ASSERT_TRUE(postgres_.Start(error)) << error;
        ASSERT_TRUE(redis_.Start(error)) << error;
        secondPort_ = FreeLoopbackPort();
        ASSERT_GT(secondPort_, 0);
        ASSERT_NE(secondPort_, port);
    }

    void TearDown() override {
        games.clear();
        second_.Stop();
        OnlinePlay::TearDown();
    }

    // Starts instance `i` (0 or 1) on the shared bank and Redis with `extra`
    // switches, and waits until it has joined the cluster.
    void StartInstance(int i, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {
            "--database=" + postgres_.address(), "--redis=" + redis_.address(),
            "--redis_prefix=tt:e2e:", "--instance_lease_ms=" + std::to_string(kLeaseMs),
            "--match_lease_ms=" + std::to_string(kLeaseMs)};
        args.insert(args.end(), extra.begin(), extra.end());
        StartServerAt(Instance(i), i == 0 ? port : secondPort_, InstanceData(i), args,
                      i == 0 ? caFile : secondCa_);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(Saw(Instance(i), "cluster: instance ", std::chrono::seconds(30)))
            << "instance " << i << " never joined the cluster:\n"
            << Instance(i).output();
    }

    ChildProcess& Instance(int i) { return i == 0 ? server : second_; }
    ServerAddress At(int i) const {
        return i == 0 ? ServerAddress{port, caFile} : ServerAddress{secondPort_, secondCa_};
    }
    std::string InstanceData(int i) const { return i == 0 ? ServerData() : root + "/server2"; }

    // Every account of the shared bank.
    std::map<std::string, AccountBook> Books() const {
        return ReadPostgresBooks(postgres_.address());
    }
    const clustertest::ThrowAwayPostgres& postgres() const { return postgres_; }

    // True once `program` has written a line with `fragment`: one read already
    // (by an earlier wait) or one still to come within `limit`.
    static bool Saw(ChildProcess& program, const std::string& fragment,
                    std::chrono::milliseconds limit) {
        if (program.output().find(fragment) != std::string::npos) return true;
        return !program.WaitForLine(fragment, limit).empty();
    }

    // The cluster id instance `i` took at its start ("" before it joined).
    std::string InstanceId(int i) {
        const std::string joined = "cluster: instance ";
        const std::string output = Instance(i).output();
        const size_t at = output.find(joined);
        return at == std::string::npos ? "" : output.substr(at + joined.size(), 16);
    }

    // What both instances wrote, for a failure's message.
    std::string InstanceLogs() {
        return "-- instance 0:\n" + server.output() + "-- instance 1:\n" + second_.output();
    }

  private:
    clustertest::ThrowAwayPostgres postgres_;
    clustertest::ThrowAwayRedis redis_;
    ChildProcess second_;
    int secondPort_ = 0;
    std::string secondCa_;
};

}  // namespace nettest
