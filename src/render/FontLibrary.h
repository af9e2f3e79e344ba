#pragma once
// The DejaVu fonts of the system, opened through SDL2_ttf at each pixel size
// asked for. Fonts are looked for in TT_FONT_DIR (when set), then
// /usr/share/fonts/truetype/dejavu, then anywhere under /usr/share/fonts.
// With no font at all there is one log line and texts are not drawn; the game
// goes on.
//
// Each open font keeps the glyphs it has drawn, so a text that grows in a
// tween (painted at several sizes) would leave a font of every size behind:
// at most kMaxOpen stay open, and EndFrame closes the longest unused beyond
// that. A font handed out stays good until the next EndFrame.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace render {

class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    static constexpr std::size_t kMaxOpen = 8;

    // nullptr when no font is available. Sizes are clamped to 4..512 pixels.
    TTF_Font* Get(bool bold, bool italic, int pixelSize);
    // Closes the longest unused fonts beyond kMaxOpen.
    void EndFrame();
    std::size_t openCount() const { return open_.size(); }
    bool IsOpen(bool bold, bool italic, int pixelSize) const {
        return open_.count({bold, italic, pixelSize}) != 0;
    }
    bool available() const { return !regularPath_.empty(); }
    const std::string& regularPath() const { return regularPath_; }

  private:
    std::string PathFor(bool bold, bool italic) const;

    bool ttfStarted_ = false;
    std::string regularPath_, boldPath_, italicPath_, boldItalicPath_;
    struct Open {
        TTF_Font* font = nullptr;
        std::uint64_t lastUsed = 0;  // a count of Get calls
    };
    std::map<std::tuple<bool, bool, int>, Open> open_;
    std::uint64_t uses_ = 0;
};

}  // namespace render
