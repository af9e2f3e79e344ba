#pragma once
// A SessionLink that records what the hub hands it.

#include <string>
#include <vector>

#include "server/SessionHub.h"

namespace testing_support {

// Keeps delivered envelopes, shutdown reasons and cut reasons in three separate lists, each in
// call order, for a test to read afterwards. The order of calls across different lists is not
// kept.
class FakeLink : public server::SessionLink {
  public:
    void Deliver(engine::Json envelope) override { delivered.push_back(std::move(envelope)); }
    void Shutdown(std::string reason) override { shutdowns.push_back(std::move(reason)); }
    void Cut(std::string reason) override { cuts.push_back(std::move(reason)); }

    std::vector<engine::Json> delivered;
    std::vector<std::string> shutdowns;
    std::vector<std::string> cuts;
};

}  // namespace testing_support
