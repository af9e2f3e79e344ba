/*
 * Checks the rich text parser, the escaping of foreign text and the colour parser. ParseRichText
 * splits a string into runs that each carry a complete style, PlainText gives just the characters
 * shown, and EscapeRichText makes a string come out of both unchanged. Markup that is not
 * understood is never an error: it is shown as written.
 */
#include <gtest/gtest.h>

#include "engine/ui/ColorText.h"
#include "engine/ui/RichText.h"

namespace engine::ui {
namespace {

TEST(RichText, PlainTextTable) {
    struct Case {
        const char* in;
        const char* shown;
    };
    // A tag disappears when its name and value are both valid. If the opening tag is refused, as
    // with size 0 or an unknown colour, its closing tag stays visible too. In "<b<i>x</i>" the
    // second "<" turns the unfinished "<b" into text.
    const Case cases[] = {
        {"plain", "plain"},
        {"<b>bold</b> and <i>it</i>", "bold and it"},
        {"Hey, You have got <color=yellow>5</color> FREE\nbat today!",
         "Hey, You have got 5 FREE\nbat today!"},
        {"resume in <size=20><color=#00FFD4FF>3</color></size> seconds", "resume in 3 seconds"},
        {"a<br>b", "a\nb"},
        {"<color=nosuch>x</color>", "<color=nosuch>x</color>"},  // shown as written
        {"</b>stray", "</b>stray"},                              // closes nothing
        {"1 < 2 > 0", "1 < 2 > 0"},
        {"<unknown>tag", "<unknown>tag"},
        {"<b<i>x</i>", "<bx"},
        {"<noparse><b></noparse>", "<b>"},
        {"open <b>to the end", "open to the end"},
        {"<size=0>x</size>", "<size=0>x</size>"},
        {"<color=\"red\">q</color>", "q"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlainText(c.in), c.shown) << c.in;
}

TEST(RichText, RunsCarryStyles) {
    TextStyle base;
    base.size = 14;
    auto runs = ParseRichText("a<b>b<color=#FF0000>c</color></b><size=20>d</size>\ne", base);
    // Four styled pieces, the line break and the last letter make six runs. The break is a run of
    // its own, so the text runs contain no newline.
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_FALSE(runs[0].style.bold);
    EXPECT_EQ(runs[1].text, "b");
    EXPECT_TRUE(runs[1].style.bold);
    EXPECT_EQ(runs[2].text, "c");
    EXPECT_TRUE(runs[2].style.bold);
    EXPECT_EQ(runs[2].style.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[3].text, "d");
    EXPECT_EQ(runs[3].style.size, 20);
    EXPECT_FALSE(runs[3].style.bold);
    EXPECT_TRUE(runs[4].lineBreak);
    EXPECT_EQ(runs[5].text, "e");
    // Once its tags are closed, the text is back to exactly the base style.
    EXPECT_EQ(runs[5].style, base);
}

TEST(RichText, NestedColoursCloseInnermostFirst) {
    auto runs = ParseRichText("<color=red>r<color=blue>b</color>r</color>");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].style.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[1].style.color, (Color{0, 0, 1, 1}));
    // The first closing tag ends blue alone, so the text returns to the enclosing red and not to
    // the default colour.
    EXPECT_EQ(runs[2].style.color, (Color{1, 0, 0, 1}));
}

TEST(RichText, EscapeShowsPlayerNamesExactly) {
    const char* names[] = {
        "<b>King</b>", "<color=red>x", "</noparse><size=90>BIG", "a<b", "<<>>", "plain name",
    };
    for (const char* name : names) {
        std::string escaped = EscapeRichText(name);
        EXPECT_EQ(PlainText(escaped), name) << escaped;
        // The name is wrapped in bold to show that it cannot affect its surroundings. A
        // "</noparse>" inside the name must not end the escaping, and "<size=90>" must leave the
        // size at the default 14.
        for (const TextRun& run : ParseRichText("<b>" + escaped + "</b>")) {
            EXPECT_TRUE(run.style.bold);
            EXPECT_EQ(run.style.size, 14) << name;
        }
    }
    // Text with no markup comes back without any wrapping.
    EXPECT_EQ(EscapeRichText("plain name"), "plain name");
}

TEST(ColorText, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        Color c;
    };
    // Hex colours may have three, six or eight digits, and five are refused. Names match
    // regardless of case. The last pair in "#00ff0080" is alpha: hex 80 is 128, so 128 / 255.
    const Case cases[] = {
        {"#FF0000", true, {1, 0, 0, 1}}, {"#00ff0080", true, {0, 1, 0, 128 / 255.f}},
        {"#fff", true, {1, 1, 1, 1}},    {"yellow", true, {1, 1, 0, 1}},
        {"Blue", true, {0, 0, 1, 1}},    {"#12345", false, {}},
        {"#GG0000", false, {}},          {"", false, {}},
        {"chartreuse", false, {}},
    };
    for (const Case& c : cases) {
        auto got = ParseColor(c.text);
        // Must stop the test on a mismatch, because the lines below dereference the optional.
        ASSERT_EQ(got.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(got->r, c.c.r, 1e-6) << c.text;
            EXPECT_NEAR(got->g, c.c.g, 1e-6) << c.text;
            EXPECT_NEAR(got->b, c.c.b, 1e-6) << c.text;
            EXPECT_NEAR(got->a, c.c.a, 1e-6) << c.text;
        }
    }
    // 0.5 * 255 = 127.5 is rounded up to 128, hex 80, where cutting off would give 7F. Alpha is
    // written even when the colour is opaque.
    EXPECT_EQ(FormatColor({1, 0, 0.5f, 1}), "#FF0080FF");
}

}  // namespace
}  // namespace engine::ui
