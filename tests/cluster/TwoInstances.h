#pragma once
// Two tt-server instances, as far as the cluster sees them: each with its own id
// and its own connection to one throw-away Redis, under one key prefix.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cluster/ThrowAwayRedis.h"
#include "server/cluster/ClusterKeys.h"
#include "server/cluster/RedisLink.h"

namespace clustertest {

class TwoInstances : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = ThrowAwayRedis::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        std::string error;
        ASSERT_TRUE(redis_.Start(error)) << error;
        ASSERT_TRUE(linkA_.Open(redis_.address(), error)) << error;
        ASSERT_TRUE(linkB_.Open(redis_.address(), error)) << error;
    }

    static cluster::ClusterKeys Keys(std::string_view prefix = "tt:") {
        std::string error;
        return *cluster::ClusterKeys::Make(prefix, error);
    }

    // For expiries: polls until `done`, with a limit far above any lease used here.
    template <typename Condition>
    static bool Eventually(Condition done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    const std::string idA_ = cluster::NewInstanceId();
    const std::string idB_ = cluster::NewInstanceId();
    ThrowAwayRedis redis_;
    cluster::RedisLink linkA_;
    cluster::RedisLink linkB_;
};

}  // namespace clustertest
