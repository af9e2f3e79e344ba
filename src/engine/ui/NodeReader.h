#pragma once
// Reads one node (and its subtree) from its layout-file JSON. Wrong types,
// unknown keys and bad values are warnings naming the file and the node's
// path; the field keeps its default and reading goes on. The format is
// described in assets/layouts/README.md.

#include <memory>
#include <string>

#include "engine/Json.h"
#include "engine/ui/Node.h"

namespace engine::ui {

struct ReadContext {
    std::string file;  // for messages
    int warnings = 0;
    int depth = 0;  // nesting of the node being read
};

// Deeper nodes are dropped with a warning (a damaged file cannot exhaust the stack).
constexpr int kDeepestNode = 64;

// `parentPath` is the path of the node's future parent ("" for a root);
// `defaultName` names a node that has no "name" (templates use their key).
std::unique_ptr<Node> ReadNode(const Json& json, const std::string& parentPath,
                               ReadContext& context, const std::string& defaultName = "");

}  // namespace engine::ui
