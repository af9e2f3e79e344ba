/*
 * Turns a request into positioned pieces and then into pixels. LayOutText parses the tags into
 * runs, scales their sizes, cuts them into words and feeds these to a Builder, which closes lines
 * as they fill; a second pass aligns the lines once the widest is known. PaintText renders each
 * piece with the font of its style and blends it at the position the layout gave it, so both steps
 * need the same fonts. Character indices count code points over the whole text, which lets a text
 * be revealed bit by bit without moving.
 */
#include "render/TextLayout.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace render {

using engine::ui::TextRun;
using engine::ui::TextStyle;

// Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" counts as one.
int Utf8Length(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// In "aéb" character 2 starts at byte 3. An index at or past the end gives the size of the text,
// so the result can be used as an end offset.
std::size_t Utf8Offset(std::string_view s, int character) {
    if (character <= 0) return 0;
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == character) return i;
            ++n;
        }
    }
    return s.size();
}

namespace {
// The copy supplies the closing zero SDL_ttf needs, which a string_view does not promise. A
// missing font or a failed measurement counts as width 0.
int Measure(TTF_Font* font, std::string_view text) {
    if (!font || text.empty()) return 0;
    std::string s(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Size 14 at scale 1.5 gives 21 pixels. A scale that is zero, negative or not finite counts as 1,
// and the result is at least 1.
int PixelSize(const TextStyle& s, const TextRequest& r) {
    float scale = std::isfinite(r.scale) && r.scale > 0 ? r.scale : 1.f;
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(s.size) * scale)));
}

// Splits text into words that keep their trailing blanks ("hello ", "world").
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    // Leading blanks become a word of their own: " a" gives " " and "a". Each pass takes at least
    // one byte, so the loop ends.
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        while (j < text.size() && text[j] == ' ') ++j;
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// Collects the line being filled. Its width doubles as the x where the next piece starts, and
// character is the index of the next character to be placed; line breaks are not counted.
struct Builder {
    FontLibrary& fonts;
    const TextRequest& req;
    TextLayoutResult result;
    TextLine line;
    int character = 0;

    TTF_Font* Font(const TextStyle& s) { return fonts.Get(s.bold, s.italic, s.size); }

    void Place(std::string text, const TextStyle& style) {
        if (text.empty()) return;
        TTF_Font* font = Font(style);
        int w = Measure(font, text);
        // Text that continues the last piece in the same style joins it and is measured again as a
        // whole, since kerning can make the joined width differ from the sum of the parts.
        if (!line.pieces.empty() && line.pieces.back().style == style &&
            line.pieces.back().firstCharacter + Utf8Length(line.pieces.back().text) == character) {
            TextPiece& last = line.pieces.back();
            last.text += text;
            last.width = Measure(font, last.text);
        } else {
            line.pieces.push_back({text, style, line.width, w, character});
        }
        line.width = line.pieces.back().x + line.pieces.back().width;
        Grow(style);
        character += Utf8Length(text);
    }

    void Grow(const TextStyle& style) {
        TTF_Font* font = Font(style);
        if (!font) return;
        line.height = std::max(line.height, TTF_FontLineSkip(font));
        line.ascent = std::max(line.ascent, TTF_FontAscent(font));
    }

    void Break(const TextStyle& style) {
        // A line without text takes the height of the style at the break, so blank lines still
        // take up room.
        if (line.height == 0) Grow(style);
        // Blanks at the end of a wrapped line take no room.
        if (!line.pieces.empty()) {
            TextPiece& last = line.pieces.back();
            // The character count is not wound back for blanks cut here, so the indices of later
            // pieces still include them.
            std::size_t keep = last.text.find_last_not_of(' ');
            if (keep != std::string::npos && keep + 1 < last.text.size()) {
                last.text.resize(keep + 1);
                last.width = Measure(Font(last.style), last.text);
                line.width = last.x + last.width;
            }
        }
        result.lines.push_back(std::move(line));
        line = TextLine{};
    }

    void Word(const std::string& word, const TextStyle& style) {
        const int wrap = req.wrapWidth;
        TTF_Font* font = Font(style);
        std::string_view trimmed(word);
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
        // The fit is tested without trailing blanks: with a wrap of 100 and a line of 60, a word
        // 40 wide still fits although its blank would stick out.
        int w = Measure(font, trimmed);
        // The test for a width above 0 keeps a long word at the start of a line from leaving an
        // empty line before it.
        if (wrap > 0 && line.width > 0 && line.width + w > wrap) Break(style);
        if (wrap > 0 && w > wrap) {
            // Too long for any line: break between characters.
            std::string chunk;
            int count = Utf8Length(word);
            for (int c = 0; c < count; ++c) {
                std::size_t a = Utf8Offset(word, c), b = Utf8Offset(word, c + 1);
                std::string next = chunk + word.substr(a, b - a);
                // A chunk holds at least one character before it is broken off, so a character
                // wider than the wrap width gets a line to itself and the loop still moves on.
                if (!chunk.empty() && line.width + Measure(font, next) > wrap) {
                    Place(chunk, style);
                    Break(style);
                    chunk = word.substr(a, b - a);
                } else {
                    chunk = std::move(next);
                }
            }
            Place(chunk, style);
            return;
        }
        Place(word, style);
    }
};
}  // namespace

TextLayoutResult LayOutText(FontLibrary& fonts, const TextRequest& req) {
    TextStyle base;
    base.color = req.color;
    base.bold = req.bold;
    // Left unscaled for the parser; each run's size is scaled once below, and scaling here as well
    // would apply the factor twice.
    base.size = std::max(req.fontSize, 1);
    Builder b{fonts, req, {}, {}, 0};
    if (!fonts.available() || req.text.empty()) return {};
    std::vector<TextRun> runs = engine::ui::ParseRichText(req.text, base);
    TextStyle last = base;
    // Gives the closing Break a font size even when the parser returns no runs.
    last.size = PixelSize(base, req);
    for (TextRun& run : runs) {
        run.style.size = PixelSize(run.style, req);
        last = run.style;
        if (run.lineBreak) {
            b.Break(run.style);
            continue;
        }
        for (const std::string& w : Words(run.text)) b.Word(w, run.style);
    }
    // Closes the line still being filled, which is not in the result until then.
    b.Break(last);
    TextLayoutResult& r = b.result;
    int widest = 0;
    for (const TextLine& l : r.lines) widest = std::max(widest, l.width);
    // The image is as wide as its ink, not as its box: a short title in a
    // wide box would otherwise be a texture of mostly nothing. The caller
    // places the image in its box by the same alignment.
    r.width = widest;
    int top = 0;
    for (TextLine& l : r.lines) {
        l.top = top;
        top += l.height;
        // In a result 200 wide, a line of 120 moves by 40 when centred and by 80 when
        // right-aligned.
        int shift = req.align == HorizontalAlign::Center  ? (r.width - l.width) / 2
                    : req.align == HorizontalAlign::Right ? r.width - l.width
                                                          : 0;
        for (TextPiece& p : l.pieces) p.x += shift;
    }
    r.height = top;
    r.characters = b.character;
    return r;
}

Image PaintText(FontLibrary& fonts, const TextRequest& req, const TextLayoutResult& layout) {
    if (layout.empty()) return {};
    // Painted top-down, then flipped into the image's bottom-up rows.
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(layout.width * layout.height * 4), 0);
    for (const TextLine& line : layout.lines) {
        for (const TextPiece& p : line.pieces) {
            std::string text = p.text;
            // With 5 visible characters, a piece that starts at character 3 shows its first 2. A
            // negative value paints everything.
            if (req.visibleCharacters >= 0) {
                int shown = req.visibleCharacters - p.firstCharacter;
                if (shown <= 0) continue;
                text.resize(Utf8Offset(text, shown));
            }
            TTF_Font* font = fonts.Get(p.style.bold, p.style.italic, p.style.size);
            if (!font || text.empty()) continue;
            // Glyphs are rendered in white because only their alpha is read; the style's colour
            // comes in when blending.
            SDL_Color white{255, 255, 255, 255};
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), white);
            if (!glyphs) continue;
            // In this format alpha is the top byte of each 32-bit pixel, which the shift by 24
            // below relies on.
            SDL_Surface* s = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(glyphs);
            if (!s) continue;
            SDL_LockSurface(s);
            // Baselines of a line line up whatever the sizes of its pieces.
            int top = line.top + line.ascent - TTF_FontAscent(font);
            const auto color = p.style.color;
            for (int y = 0; y < s->h; ++y) {
                int cy = top + y;
                // Glyph surfaces can reach beyond the laid-out box; rows and columns outside are
                // skipped so that the index stays inside the canvas.
                if (cy < 0 || cy >= layout.height) continue;
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < s->w; ++x) {
                    int cx = p.x + x;
                    if (cx < 0 || cx >= layout.width) continue;
                    float a = static_cast<float>(row[x] >> 24) / 255.f * color.a;
                    if (a <= 0) continue;
                    std::size_t i = static_cast<std::size_t>((cy * layout.width + cx) * 4);
                    // Straight-alpha "over" onto what is painted already.
                    float da = canvas[i + 3] / 255.f;
                    // Half-covered ink over half-covered ink gives 0.5 + 0.5 * 0.5 = 0.75. Colours
                    // are divided by this sum to stay straight rather than premultiplied.
                    float oa = a + da * (1 - a);
                    auto blend = [&](int ch, float src) {
                        float dst = canvas[i + static_cast<std::size_t>(ch)] / 255.f;
                        float v = (src * a + dst * da * (1 - a)) / std::max(oa, 1e-6f);
                        canvas[i + static_cast<std::size_t>(ch)] =
                            static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
                    };
                    blend(0, color.r);
                    blend(1, color.g);
                    blend(2, color.b);
                    canvas[i + 3] = static_cast<std::uint8_t>(std::lround(oa * 255));
                }
            }
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
        }
    }
    Image img(layout.width, layout.height);
    const std::size_t row = static_cast<std::size_t>(layout.width) * 4;
    for (int y = 0; y < layout.height; ++y)
        std::memcpy(&img.rgba[static_cast<std::size_t>(layout.height - 1 - y) * row],
                    &canvas[static_cast<std::size_t>(y) * row], row);
    return img;
}

}  // namespace render
