/*
 * Builds a node tree, canvas scaling and named templates from a JSON layout. Loading runs from the
 * file through the parser to Read, and a failure on the way is logged and gives a layout with an
 * empty root, so a scene can still start. Doubtful entries only add to a warning count. After
 * loading, the Find functions return null for a missing name, while Require, RequirePath and
 * Instantiate log it and throw LayoutError.
 */
#include "engine/ui/Layout.h"

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/ui/NodeReader.h"

namespace engine::ui {
namespace {

// One setting shared by all layouts. A change affects later LoadScene calls, not layouts already
// loaded.
std::string& FolderSetting() {
    static std::string folder = "assets/layouts";
    return folder;
}

// Gives a new or failed layout a real root, so the lookups can use root_ without a null check.
std::unique_ptr<Node> EmptyRoot(const std::string& file) {
    auto root = std::make_unique<Node>("Canvas");
    root->anchorMin = {0, 0};
    root->anchorMax = {1, 1};
    root->sizeDelta = {0, 0};
    root->sourceFile = file;
    return root;
}

// Because this does not return, Require and RequirePath can end with a call to it and need no
// return value.
[[noreturn]] void Missing(const std::string& file, std::string_view what, std::string_view kind) {
    log::Error("layout " + (file.empty() ? std::string("(no file)") : file) + ": no " +
               std::string(kind) + " \"" + std::string(what) + "\"");
    throw LayoutError(file, std::string(what));
}

void ReadCanvas(const Json& json, ReadContext& ctx, CanvasScaler& scaler) {
    // Counts and logs together, so the layout's warning count matches the log lines written here.
    auto warn = [&](const std::string& what) {
        ++ctx.warnings;
        log::Warning("layout " + ctx.file + ": canvas: " + what);
    };
    if (!json.is_object()) return warn("should be an object");
    for (auto it = json.begin(); it != json.end(); ++it) {
        const Json& v = it.value();
        if (it.key() == "match" && v.is_number()) {
            // Values outside 0 to 1 are pulled in: 1.4 becomes 1.
            scaler.matchWidthOrHeight = Clamp01(v.get<float>());
        } else if (it.key() == "referenceResolution" && v.is_array() && v.size() == 2 &&
                   v[0].is_number() && v[1].is_number() && v[0].get<float>() > 0 &&
                   v[1].get<float>() > 0) {
            scaler.referenceResolution = {v[0].get<float>(), v[1].get<float>()};
        } else {
            warn("ignored \"" + it.key() + "\"");
        }
    }
}

}  // namespace

Layout::Layout() : root_(EmptyRoot("")) {}
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;
Layout::~Layout() = default;

void Layout::SetFolder(std::string folder) {
    FolderSetting() = std::move(folder);
}
const std::string& Layout::folder() {
    return FolderSetting();
}

Layout Layout::Load(const std::string& path) {
    // Binary mode passes the bytes to the parser without newline conversion.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::Error("layout " + path + ": cannot be read; the scene gets an empty UI");
        Layout empty;
        empty.file_ = path;
        empty.root_->sourceFile = path;
        return empty;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

Layout Layout::LoadScene(std::string_view scene) {
    return Load(folder() + "/" + std::string(scene) + ".json");
}

Layout Layout::Parse(std::string_view text, const std::string& file) {
    json::ParseResult parsed = json::ParseQuietly(text);
    if (!parsed.value) {
        // The parser's message carries the line and column.
        log::Error("layout " + file + ": not valid JSON (" + parsed.error +
                   "); the scene gets an empty UI");
        Layout empty;
        empty.file_ = file;
        empty.root_->sourceFile = file;
        return empty;
    }
    return FromJson(*parsed.value, file);
}

Layout Layout::FromJson(const Json& json, const std::string& file) {
    try {
        return Read(json, file);
    } catch (const std::exception& e) {
        // Reading checks every type first; this is the last guard against a crash.
        log::Error("layout " + file + ": cannot be read (" + e.what() +
                   "); the scene gets an empty UI");
        // A fresh layout is returned, so nothing half read by Read gets out.
        Layout empty;
        empty.file_ = file;
        empty.root_->sourceFile = file;
        return empty;
    }
}

Layout Layout::Read(const Json& json, const std::string& file) {
    Layout layout;
    layout.file_ = file;
    layout.root_->sourceFile = file;
    const Json* root = nullptr;
    if (json.is_object()) {
        // Points into the caller's JSON, which therefore has to stay unchanged until Read is done.
        if (auto it = json.find("root"); it != json.end() && it->is_object()) root = &*it;
    }
    if (root == nullptr) {
        log::Error("layout " + file +
                   ": no \"root\" node object at the top; the scene gets an empty UI");
        // Returns before ok_ is set, with the empty root still in place.
        return layout;
    }
    ReadContext ctx{file};
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() != "root" && it.key() != "templates" && it.key() != "canvas") {
            // An unknown key is only counted; the rest of the layout is still read.
            ++ctx.warnings;
            log::Warning("layout " + file + ": unknown top-level key \"" + it.key() + "\"");
        }
    }
    layout.root_ = ReadNode(*root, "", ctx);
    // Set again because the root that carried the file name was just replaced.
    layout.root_->sourceFile = file;
    if (auto it = json.find("canvas"); it != json.end()) ReadCanvas(*it, ctx, layout.scaler_);
    if (auto it = json.find("templates"); it != json.end()) {
        if (!it->is_object()) {
            ++ctx.warnings;
            log::Warning("layout " + file + ": \"templates\" should be an object of nodes");
        } else {
            for (auto t = it->begin(); t != it->end(); ++t) {
                // The key goes to ReadNode and is also the name under which Instantiate finds the
                // template.
                auto node = ReadNode(t.value(), "templates", ctx, t.key());
                node->sourceFile = file;
                layout.templates_[t.key()] = std::move(node);
            }
        }
    }
    layout.warnings_ = ctx.warnings;
    // Set last, after everything has been read. Warnings do not prevent it.
    layout.ok_ = true;
    return layout;
}

Node* Layout::Find(std::string_view name) const {
    // The root is compared first, so it wins over a descendant with the same name.
    if (root_->name == name) return root_.get();
    return root_->Find(name);
}

Node* Layout::FindPath(std::string_view path) const {
    // Without a slash, find gives npos and substr takes the whole path.
    std::string_view first = path.substr(0, path.find('/'));
    if (first == root_->name) {
        std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : "";
        // The path may start with the root's own name. With a root called "Canvas", "Canvas/Menu"
        // is first tried as "Menu" below the root; if that finds nothing, the full path is tried,
        // which reaches a child that is itself called "Canvas".
        if (Node* n = root_->FindPath(rest)) return n;
    }
    if (path.empty()) return nullptr;
    return root_->FindPath(path);
}

Node& Layout::Require(std::string_view name) const {
    if (Node* n = Find(name)) return *n;
    Missing(file_, name, "node");
}

Node& Layout::RequirePath(std::string_view path) const {
    if (Node* n = FindPath(path)) return *n;
    Missing(file_, path, "node");
}

bool Layout::HasTemplate(std::string_view name) const {
    return templates_.find(name) != templates_.end();
}

std::vector<std::string> Layout::templateNames() const {
    std::vector<std::string> names;
    for (const auto& [name, node] : templates_) names.push_back(name);
    return names;
}

Node& Layout::Instantiate(std::string_view templateName, Node& parent) const {
    auto it = templates_.find(templateName);
    if (it == templates_.end()) Missing(file_, templateName, "template");
    // The parent gets a copy and the template stays in the layout, so it can be instantiated
    // again. The returned reference is to the new child.
    return parent.AddChild(it->second->Clone());
}

}  // namespace engine::ui
