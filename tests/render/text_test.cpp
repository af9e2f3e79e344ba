// Text layout and painting with the system's DejaVu fonts (no display needed).
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "render/TextCache.h"
#include "render/TextLayout.h"

using namespace render;
using engine::Color;

namespace {
// A function-local static is built on the first call, so the font lookup waits until a test asks
// for it, and the tests after that share the one library.
FontLibrary& Fonts() {
    static FontLibrary fonts;
    return fonts;
}

TextRequest Request(std::string text, int size = 20) {
    TextRequest r;
    r.text = std::move(text);
    r.fontSize = size;
    r.color = Color::White();
    return r;
}

// GTEST_SKIP returns from the function it is written in. That is why this is a macro placed in the
// test body: inside a helper function it would leave only the helper, and the test would carry on
// without fonts.
#define REQUIRE_FONTS() \
    if (!Fonts().available()) GTEST_SKIP() << "no TrueType font on this machine"
}  // namespace

TEST(TextLayout, FindsTheDejaVuFonts) {
    REQUIRE_FONTS();
    EXPECT_NE(Fonts().regularPath().find(".ttf"), std::string::npos);
    EXPECT_NE(Fonts().Get(false, false, 20), nullptr);
    EXPECT_NE(Fonts().Get(true, false, 20), nullptr);
    EXPECT_NE(Fonts().Get(true, true, 1000), nullptr);  // clamped, not refused
}

TEST(TextLayout, OneLineGrowsWithItsTextAndSize) {
    REQUIRE_FONTS();
    auto a = LayOutText(Fonts(), Request("PLAY"));
    auto b = LayOutText(Fonts(), Request("PLAY NOW"));
    auto c = LayOutText(Fonts(), Request("PLAY", 40));
    ASSERT_EQ(a.lines.size(), 1u);
    EXPECT_GT(a.width, 0);
    EXPECT_GT(b.width, a.width);
    // The factor is 1.8 and not 2 because glyph sizes and advances may be rounded to whole pixels,
    // so twice the font size need not give exactly twice the width or height.
    EXPECT_GT(c.width, a.width * 1.8);
    EXPECT_GT(c.height, a.height * 1.8);
    EXPECT_EQ(a.characters, 4);
}

TEST(TextLayout, ScaleMultipliesEverySize) {
    REQUIRE_FONTS();
    TextRequest r = Request("<size=30>BIG</size> small", 15);
    auto one = LayOutText(Fonts(), r);
    r.scale = 2;
    auto two = LayOutText(Fonts(), r);
    EXPECT_NEAR(two.width, one.width * 2, one.width * 0.1);
    ASSERT_EQ(two.lines[0].pieces.size(), 2u);
    // The scale applies to a size set by a tag as well as to the request's own: 30 * 2 = 60 for
    // "BIG" and 15 * 2 = 30 for " small".
    EXPECT_EQ(two.lines[0].pieces[0].style.size, 60);
    EXPECT_EQ(two.lines[0].pieces[1].style.size, 30);
}

TEST(TextLayout, BreaksAndWraps) {
    REQUIRE_FONTS();
    // A wrap of 0 means no width limit, so only explicit breaks split the text. The wrapped cases
    // accept a range of line counts because the exact number depends on the font's metrics. Empty
    // text must give no lines at all, not one empty line.
    struct Case {
        const char* text;
        int wrap;
        std::size_t minLines, maxLines;
    } cases[] = {
        {"one\ntwo\nthree", 0, 3, 3},
        {"one<br>two", 0, 2, 2},
        {"a few words that do not fit on one short line", 120, 3, 6},
        {"Supercalifragilisticexpialidocious", 80, 3, 8},  // broken inside the word
        {"", 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextRequest r = Request(c.text, 16);
        r.wrapWidth = c.wrap;
        auto l = LayOutText(Fonts(), r);
        EXPECT_GE(l.lines.size(), c.minLines);
        EXPECT_LE(l.lines.size(), c.maxLines);
        for (const TextLine& line : l.lines) {
            // Without this check the unwrapped cases would compare their line widths with 0 and
            // fail.
            if (c.wrap > 0) {
                EXPECT_LE(line.width, c.wrap);
            }
        }
    }
}

TEST(TextLayout, TagsStyleTheirPiecesAndStayHidden) {
    REQUIRE_FONTS();
    auto l = LayOutText(Fonts(), Request("<color=#ff0000>RED</color> <b>bold</b> plain"));
    ASSERT_EQ(l.lines.size(), 1u);
    const auto& p = l.lines[0].pieces;
    // At least three, not exactly: the spaces around the tags may be pieces of their own. The bold
    // piece is therefore searched for by its text, while "RED" is sure to come first.
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[0].text, "RED");
    EXPECT_EQ(p[0].style.color, (Color{1, 0, 0, 1}));
    bool sawBold = false;
    for (const TextPiece& piece : p) {
        EXPECT_EQ(piece.text.find('<'), std::string::npos);
        sawBold = sawBold || (piece.style.bold && piece.text == "bold");
    }
    EXPECT_TRUE(sawBold);
    // Only shown characters count, spaces included and tags left out: RED 3, a space 1, bold 4, a
    // space 1, plain 5, together 14.
    EXPECT_EQ(l.characters, 14);
}

TEST(TextLayout, ImageIsAsWideAsItsWidestLineWithLinesAlignedInside) {
    REQUIRE_FONTS();
    // Two lines in a box wider than both: the image spans the longer line
    // only, and the shorter one sits left, centred or right under it.
    struct Case {
        HorizontalAlign align;
        int side;  // -1 left edge, 0 centred, 1 right edge
    } cases[] = {
        {HorizontalAlign::Left, -1}, {HorizontalAlign::Center, 0}, {HorizontalAlign::Right, 1}};
    for (const Case& c : cases) {
        TextRequest r = Request("OK<br>LONGER LINE");
        r.wrapWidth = 600;
        r.align = c.align;
        auto l = LayOutText(Fonts(), r);
        ASSERT_EQ(l.lines.size(), 2u);
        const TextLine& longer = l.lines[1];
        const TextPiece& ok = l.lines[0].pieces[0];
        EXPECT_EQ(l.width, longer.width);
        EXPECT_LT(l.width, 600);
        EXPECT_EQ(PaintText(Fonts(), r, l).width, longer.width);
        if (c.side < 0) {
            EXPECT_EQ(ok.x, 0);
        } else if (c.side == 0) {
            // Both halves may be rounded, so the two middles can differ by a pixel or so even when
            // the line is centred.
            EXPECT_NEAR(ok.x + ok.width / 2, l.width / 2, 2);
        } else {
            EXPECT_EQ(ok.x + ok.width, l.width);
        }
    }
}

TEST(TextLayout, PaintingPutsColouredInkInTheImage) {
    REQUIRE_FONTS();
    TextRequest r = Request("<color=#00ff00>GO</color>", 30);
    auto l = LayOutText(Fonts(), r);
    Image img = PaintText(Fonts(), r, l);
    ASSERT_EQ(img.width, l.width);
    ASSERT_EQ(img.height, l.height);
    int ink = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color c = img.Get(x, y);
            // Antialiased edge pixels are partly transparent, so only those more than half opaque
            // count as ink and have their colour checked.
            if (c.a > 0.5f) {
                ++ink;
                EXPECT_GT(c.g, 0.9f);
                EXPECT_LT(c.r, 0.1f);
            }
        }
    EXPECT_GT(ink, 50);
}

TEST(TextLayout, HiddenCharactersKeepTheLayoutButPaintLess) {
    REQUIRE_FONTS();
    TextRequest r = Request("GAME START", 30);
    auto full = LayOutText(Fonts(), r);
    // Starts at byte 3 and steps by 4, which visits the alpha byte of each RGBA pixel. The
    // comparison adds 1 for a pixel more than half opaque and 0 otherwise.
    auto countInk = [](const Image& img) {
        int n = 0;
        for (std::size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] > 128;
        return n;
    };
    int all = countInk(PaintText(Fonts(), r, full));
    // Shows "GAME" and hides the rest. The width must still be that of the whole string, or text
    // revealed letter by letter would shift as it grows.
    r.visibleCharacters = 4;
    auto part = LayOutText(Fonts(), r);
    EXPECT_EQ(part.width, full.width);
    int some = countInk(PaintText(Fonts(), r, part));
    r.visibleCharacters = 0;
    int none = countInk(PaintText(Fonts(), r, LayOutText(Fonts(), r)));
    EXPECT_GT(all, some);
    EXPECT_GT(some, 0);
    EXPECT_EQ(none, 0);
}

TEST(TextLayout, Utf8Helpers) {
    EXPECT_EQ(Utf8Length("abc"), 3);
    // The bullet takes three bytes but is one character. With the "x" the length is 2, and
    // character 1 begins at byte 3.
    EXPECT_EQ(Utf8Length("\xE2\x80\xA2x"), 2);  // "•x"
    EXPECT_EQ(Utf8Offset("\xE2\x80\xA2x", 1), 3u);
    // An index past the end gives the byte length and a negative one gives 0, so the result can be
    // used to cut the string without another range check.
    EXPECT_EQ(Utf8Offset("ab", 5), 2u);
    EXPECT_EQ(Utf8Offset("ab", -1), 0u);
}

TEST(TextCache, PaintsEachLookOnceAndReusesIt) {
    REQUIRE_FONTS();
    TextCache cache(Fonts());
    TextRequest r = Request("Coins: 1,250");
    std::uint64_t id = cache.Get(r).id;
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(cache.Get(r).id, id);
        cache.EndFrame();
    }
    EXPECT_EQ(cache.paints(), 1);
    r.color = Color::Black();  // another look is another image
    EXPECT_NE(cache.Get(r).id, id);
    EXPECT_EQ(cache.paints(), 2);
}

TEST(TextCache, DropsTextsNotShownForAWhile) {
    REQUIRE_FONTS();
    TextCache cache(Fonts());
    std::vector<std::uint64_t> evicted;
    // The callback reports the id of a dropped text, the same id Get returned for it, which lets
    // an owner of something made from that image release it.
    cache.onEvict = [&](std::uint64_t id) { evicted.push_back(id); };
    std::uint64_t gone = cache.Get(Request("old score 3 - 2")).id;
    TextRequest kept = Request("kept");
    // Runs kKeepFrames + 2 frames. The old score was asked for only before the first of them, so
    // it outlives its allowance, while "kept" is asked for in each frame and must stay.
    for (std::uint64_t f = 0; f <= TextCache::kKeepFrames + 1; ++f) {
        cache.Get(kept);
        cache.EndFrame();
    }
    ASSERT_EQ(evicted.size(), 1u);
    EXPECT_EQ(evicted[0], gone);
    EXPECT_EQ(cache.size(), 1u);
}
