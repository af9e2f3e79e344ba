#pragma once
// Lays out a text with the game's rich-text tags into lines of styled pieces
// and paints it into an image with SDL2_ttf. No GL: tests measure and paint
// without a display.
//
// Lines wrap at word boundaries when a wrap width is given (a word wider than
// the line is broken between characters); "\n" and <br> always break. The
// result is as wide as its widest line, and each line is placed left, centre
// or right inside that width; the caller places the whole in its box.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/RichText.h"
#include "render/FontLibrary.h"
#include "render/TexturePixels.h"

namespace render {

enum class HorizontalAlign { Left, Center, Right };

struct TextRequest {
    std::string text;
    int fontSize = 14;  // of the base style, in the caller's units (UI reference units)
    engine::Color color = engine::Color::Black();
    bool bold = false;
    HorizontalAlign align = HorizontalAlign::Left;
    int wrapWidth = 0;  // pixels; 0 for no wrapping
    // Pixels per unit: the base size and the sizes of <size=N> tags are
    // multiplied by it, so texts stay sharp on any window.
    float scale = 1;
    int visibleCharacters = -1;  // characters past this are laid out, not painted

    bool operator==(const TextRequest&) const = default;
};

struct TextPiece {
    std::string text;
    engine::ui::TextStyle style;  // size in pixels
    int x = 0;                    // from the left of the image
    int width = 0;
    int firstCharacter = 0;  // index of its first character in the whole text
};

struct TextLine {
    std::vector<TextPiece> pieces;
    int width = 0;
    int height = 0;  // line skip of its largest font
    int ascent = 0;
    int top = 0;  // from the top of the image
};

struct TextLayoutResult {
    std::vector<TextLine> lines;
    int width = 0;
    int height = 0;
    int characters = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

TextLayoutResult LayOutText(FontLibrary& fonts, const TextRequest& request);
// Paints the laid-out text (rows bottom-up, straight alpha); an empty image
// when there is nothing to paint or no font.
Image PaintText(FontLibrary& fonts, const TextRequest& request, const TextLayoutResult& layout);

// Number of characters (UTF-8 code points) and the byte offset of character i.
int Utf8Length(std::string_view text);
std::size_t Utf8Offset(std::string_view text, int character);

}  // namespace render
