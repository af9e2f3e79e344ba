/*
 * Finds TrueType files for four styles once, in the constructor, and then opens fonts lazily per
 * style and pixel size. Get serves a font from the open_ map or opens it, stamping the entry with
 * a rising counter; EndFrame uses those stamps to choose what to close. Closing waits for EndFrame
 * so that pointers handed out while a frame is being painted stay usable. An empty regularPath_
 * means no font at all, and Get then returns null.
 */
#include "render/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/Log.h"

namespace render {

namespace fs = std::filesystem;

namespace {
std::string FindFile(const std::vector<std::string>& folders, const char* file) {
    std::error_code ec;
    // Folder order decides: the first folder holding the file wins, so TT_FONT_DIR overrides the
    // system folders.
    for (const std::string& f : folders) {
        fs::path p = fs::path(f) / file;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

std::string AnyTrueTypeFont(const char* root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return {};
    std::vector<std::string> found;
    // The error_code overloads keep an unreadable folder from throwing; a failed step ends the
    // walk with what was found so far.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".ttf")
            found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());  // the same choice on every run
    return found.empty() ? std::string{} : found.front();
}
}  // namespace

FontLibrary::FontLibrary() {
    // SDL_ttf is shut down in the destructor only if it was started here, so another user's
    // initialisation survives.
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            engine::log::Error(std::string("fonts: SDL_ttf does not start: ") + TTF_GetError());
            return;
        }
        ttfStarted_ = true;
    }
    std::vector<std::string> folders;
    if (const char* dir = std::getenv("TT_FONT_DIR")) folders.emplace_back(dir);
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    folders.emplace_back("/usr/share/fonts/TTF");
    regularPath_ = FindFile(folders, "DejaVuSans.ttf");
    if (regularPath_.empty()) {
        regularPath_ = AnyTrueTypeFont("/usr/share/fonts");
        if (regularPath_.empty()) {
            engine::log::Error(
                "fonts: no DejaVu or other TrueType font found; texts are not drawn");
            return;
        }
        engine::log::Warning("fonts: DejaVu Sans not found, using " + regularPath_);
    }
    boldPath_ = FindFile(folders, "DejaVuSans-Bold.ttf");
    italicPath_ = FindFile(folders, "DejaVuSans-Oblique.ttf");
    boldItalicPath_ = FindFile(folders, "DejaVuSans-BoldOblique.ttf");
}

FontLibrary::~FontLibrary() {
    // Fonts must be closed before TTF_Quit, which frees the library they depend on.
    for (auto& [key, open] : open_)
        if (open.font) TTF_CloseFont(open.font);
    if (ttfStarted_) TTF_Quit();
}

// Falls back to the regular file when the style has none; Get compares the returned path to see
// which styles it must imitate.
std::string FontLibrary::PathFor(bool bold, bool italic) const {
    const std::string& p = bold && italic ? boldItalicPath_
                           : bold         ? boldPath_
                           : italic       ? italicPath_
                                          : regularPath_;
    return p.empty() ? regularPath_ : p;
}

TTF_Font* FontLibrary::Get(bool bold, bool italic, int pixelSize) {
    if (!available()) return nullptr;
    // Clamped before the key is built, so sizes 2 and 4 share one entry.
    pixelSize = std::clamp(pixelSize, 4, 512);
    auto key = std::make_tuple(bold, italic, pixelSize);
    auto it = open_.find(key);
    if (it != open_.end()) {
        it->second.lastUsed = ++uses_;
        return it->second.font;
    }
    std::string path = PathFor(bold, italic);
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        engine::log::Error("fonts: cannot open " + path + ": " + TTF_GetError());
    } else {
        // A style the family lacks as a file is made by SDL_ttf itself.
        int style = TTF_STYLE_NORMAL;
        if (bold && path == regularPath_) style |= TTF_STYLE_BOLD;
        if (italic && (path == regularPath_ || path == boldPath_)) style |= TTF_STYLE_ITALIC;
        TTF_SetFontStyle(font, style);
    }
    // A failed open is stored too, as null, so the file is not retried and logged again while the
    // entry remains.
    open_[key] = {font, ++uses_};
    return font;
}

void FontLibrary::EndFrame() {
    // With 10 entries and kMaxOpen 8, the two with the lowest stamps go.
    while (open_.size() > kMaxOpen) {
        auto oldest = std::min_element(
            open_.begin(), open_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        if (oldest->second.font) TTF_CloseFont(oldest->second.font);
        open_.erase(oldest);
    }
}

}  // namespace render
