/*
 * Feeds short script texts to ParseScript and SplitWords and checks what comes back. ParseScript
 * answers with a variant: the list of commands, or one ParseError with a line number and a
 * message. The tests therefore check which alternative they hold before they read it. One script
 * covers the accepted forms, a table covers the refused ones, and a last test looks at quoting by
 * itself.
 */
#include <gtest/gtest.h>

#include "app/ScriptCommand.h"

using namespace app;

TEST(ScriptParse, ReadsEveryCommandShape) {
    auto result = ParseScript(
        "# a comment\n"
        "wait 1.5\n"
        "until-text \"GAME START\" 10\n"
        "until-scene Menu\n"
        "click Canvas/Dashboard/ONE   # trailing comment\n"
        "click-if-visible MoreClose\n"
        "drag 100 200 300 400 0.5\n"
        "autoplay on\n"
        "\n"
        "quit 3\n"
        "pointer-down 10.5 -20\n"
        "pointer-move 11 20\n"
        "pointer-up 12 20\n"
        "lockstep off\n"
        "window 800 600\n"
        "window fullscreen on\n");
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(result));
    const auto& cmds = std::get<std::vector<ScriptCommand>>(result);
    // Sixteen script lines give fourteen commands: the comment line and the blank line produce
    // none.
    ASSERT_EQ(cmds.size(), 14u);
    EXPECT_EQ(cmds[0].kind, CommandKind::Wait);
    EXPECT_FLOAT_EQ(cmds[0].numbers[0], 1.5f);
    EXPECT_EQ(cmds[1].text, "GAME START");
    EXPECT_EQ(cmds[1].timeout, 10.f);
    EXPECT_EQ(cmds[1].line, 3);
    // A missing time-out stays empty, so it can be told from one written in the script.
    EXPECT_FALSE(cmds[2].timeout.has_value());
    EXPECT_EQ(cmds[3].text, "Canvas/Dashboard/ONE");
    EXPECT_EQ(cmds[4].kind, CommandKind::ClickIfVisible);
    EXPECT_EQ(cmds[4].text, "MoreClose");
    EXPECT_EQ(cmds[5].numbers.size(), 5u);
    EXPECT_TRUE(cmds[6].flag);
    EXPECT_EQ(cmds[7].numbers[0], 3.f);
    // A pointer may be pressed off the window's edge: its coordinates may be negative.
    EXPECT_EQ(cmds[8].kind, CommandKind::PointerDown);
    EXPECT_EQ(cmds[8].numbers, (std::vector<float>{10.5f, -20.f}));
    EXPECT_EQ(cmds[9].kind, CommandKind::PointerMove);
    EXPECT_EQ(cmds[10].kind, CommandKind::PointerUp);
    EXPECT_EQ(cmds[11].kind, CommandKind::Lockstep);
    EXPECT_FALSE(cmds[11].flag);
    EXPECT_EQ(cmds[12].kind, CommandKind::Window);
    // The window command has two shapes: a size goes into numbers, while fullscreen goes into text
    // with its on or off in flag.
    EXPECT_EQ(cmds[12].numbers, (std::vector<float>{800, 600}));
    EXPECT_EQ(cmds[13].text, "fullscreen");
    EXPECT_TRUE(cmds[13].flag);
}

TEST(ScriptParse, StopsAtTheFirstBadLineWithItsNumber) {
    struct Case {
        const char* script;
        int line;
        const char* fragment;
    } cases[] = {
        {"wait 1\njump 2\n", 2, "unknown command \"jump\""},
        {"wait\n", 1, "missing number"},
        {"wait abc\n", 1, "not a number"},
        {"wait -1\n", 1, "negative"},
        {"frames 2.5\n", 1, "whole number"},
        {"tap 10\n", 1, "missing number"},
        {"autoplay maybe\n", 1, "on or off"},
        {"pointer-down 10\n", 1, "missing number"},
        {"pointer-move x 10\n", 1, "not a number"},
        {"pointer-up 1 2 3\n", 1, "unexpected"},
        {"lockstep\n", 1, "on or off"},
        {"click \"unclosed\n", 1, "unclosed quote"},
        {"back now\n", 1, "unexpected"},
        {"\n\nquit 999\n", 3, "bad status"},
        {"until-scene Menu soon\n", 1, "bad time-out"},
        {"window 800\n", 1, "expects a size"},
        {"window 100 600\n", 1, "expects a size"},
        {"window 800.5 600\n", 1, "expects a size"},
        {"window fullscreen\n", 1, "on or off"},
        {"window 800 600 1\n", 1, "unexpected"},
    };
    for (const Case& c : cases) {
        auto result = ParseScript(c.script);
        ASSERT_TRUE(std::holds_alternative<ParseError>(result)) << c.script;
        const auto& error = std::get<ParseError>(result);
        EXPECT_EQ(error.line, c.line) << c.script;
        // Only a fragment has to occur in the message, so the wording around it can change without
        // breaking the table.
        EXPECT_NE(error.message.find(c.fragment), std::string::npos) << error.message;
    }
}

TEST(ScriptParse, QuotedWordsKeepBlanksAndEscapes) {
    // The raw string passes the backslashes through to SplitWords, which has to turn \" into a
    // plain quote and keep the blanks between the outer quotes, giving three words.
    auto words = SplitWords(R"(expect-text "say \"hi\" now" tail)");
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), 3u);
    EXPECT_EQ((*words)[1], "say \"hi\" now");
}
