#pragma once
// Runs a Lua script on the shared Redis with EVAL: Redis runs a script whole,
// with no other client's command in between, which is what makes the
// read-then-write steps of presence, the queue and match ownership safe between
// instances. EVAL (not EVALSHA) because a restarted Redis has forgotten every
// script; these are short.

#include <string>
#include <vector>

#include "server/cluster/RedisLink.h"

namespace cluster {

inline RedisReply RunScript(RedisLink& link, std::string_view script,
                            const std::vector<std::string>& keys,
                            const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"EVAL", std::string(script), std::to_string(keys.size())};
    argv.insert(argv.end(), keys.begin(), keys.end());
    argv.insert(argv.end(), args.begin(), args.end());
    return link.Command(argv);
}

}  // namespace cluster
