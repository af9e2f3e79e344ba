#pragma once
// The DejaVu fonts of the system, opened through SDL2_ttf at each pixel size
// asked for and kept open. Fonts are looked for in TT_FONT_DIR (when set),
// then /usr/share/fonts/truetype/dejavu, then anywhere under /usr/share/fonts.
// With no font at all there is one log line and texts are not drawn; the game
// goes on.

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

    // nullptr when no font is available. Sizes are clamped to 4..512 pixels.
    TTF_Font* Get(bool bold, bool italic, int pixelSize);
    bool available() const { return !regularPath_.empty(); }
    const std::string& regularPath() const { return regularPath_; }

  private:
    std::string PathFor(bool bold, bool italic) const;

    bool ttfStarted_ = false;
    std::string regularPath_, boldPath_, italicPath_, boldItalicPath_;
    std::map<std::tuple<bool, bool, int>, TTF_Font*> open_;
};

}  // namespace render
