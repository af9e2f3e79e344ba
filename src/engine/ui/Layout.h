#pragma once
// A scene's UI as loaded from its layout file (assets/layouts/<Scene>.json):
// the node tree, the row and cell templates that code instantiates, and the
// canvas scaling the file asks for. The format is in assets/layouts/README.md.
//
// Loading never throws: a missing or malformed file is one error line naming
// the file (and the position the JSON parser reports) and an empty tree, a
// lone root "Canvas". Screens then fail at their first Require, which logs
// the file and the missing name and throws LayoutError; the code creating the
// screen catches that and reports the screen as not built.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutError.h"
#include "engine/ui/Node.h"

namespace engine::ui {

class Layout {
  public:
    // The empty safe tree.
    Layout();
    Layout(Layout&&) noexcept;
    Layout& operator=(Layout&&) noexcept;
    ~Layout();

    static Layout Load(const std::string& path);
    // <folder>/<scene>.json, the folder from SetFolder.
    static Layout LoadScene(std::string_view scene);
    static Layout Parse(std::string_view text, const std::string& file);
    static Layout FromJson(const Json& json, const std::string& file);

    // Where LoadScene looks ("assets/layouts" unless set).
    static void SetFolder(std::string folder);
    static const std::string& folder();

    // The file was read and understood (warnings allowed).
    bool ok() const { return ok_; }
    // Warnings met while reading (unknown keys, wrong types).
    int warnings() const { return warnings_; }
    const std::string& file() const { return file_; }

    Node& root() { return *root_; }
    const Node& root() const { return *root_; }
    const CanvasScaler& scaler() const { return scaler_; }

    // First node with that name, the root included, depth-first.
    Node* Find(std::string_view name) const;
    // "Canvas/Dashboard/ONE" (from the root's name) or "Dashboard/ONE" (below
    // the root); the first form is tried first.
    Node* FindPath(std::string_view path) const;
    // The must-exist forms: log line naming the file and the name, then LayoutError.
    Node& Require(std::string_view name) const;
    Node& RequirePath(std::string_view path) const;

    bool HasTemplate(std::string_view name) const;
    std::vector<std::string> templateNames() const;
    // A fresh copy of the template, appended to `parent`. A missing template
    // fails like a missing node (log line, LayoutError).
    Node& Instantiate(std::string_view templateName, Node& parent) const;

  private:
    static Layout Read(const Json& json, const std::string& file);

    std::unique_ptr<Node> root_;
    std::map<std::string, std::unique_ptr<Node>, std::less<>> templates_;
    CanvasScaler scaler_;
    std::string file_;
    bool ok_ = false;
    int warnings_ = 0;
};

}  // namespace engine::ui
