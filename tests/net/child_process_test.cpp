// The child process helper of the end-to-end tests, on small shell programs:
// lines both ways, a reader that went away, a program deaf to SIGTERM, and one
// that says a lot as it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "net/ChildProcess.h"

namespace {

using nettest::ChildProcess;

constexpr std::chrono::seconds kLimit(10);  // a safety net against a hang

TEST(ChildProcess, LinesGoInAndComeBackInOrder) {
    ChildProcess cat;
    ASSERT_TRUE(cat.Start("cat", {}, {}, {.input = true}));
    ASSERT_TRUE(cat.WriteLine("first"));
    ASSERT_TRUE(cat.WriteLine("second"));
    ASSERT_TRUE(cat.WriteLine("third"));
    EXPECT_EQ(cat.ReadLine(kLimit).value_or("none"), "first");
    EXPECT_EQ(cat.WaitForLine("ird", kLimit), "third");  // skips "second"
    cat.CloseInput();                                    // cat ends at the end of its input
    EXPECT_FALSE(cat.ReadLine(kLimit).has_value());
    EXPECT_EQ(cat.Wait(kLimit), 0);
    EXPECT_EQ(cat.output(), "first\nsecond\nthird\n");
}

TEST(ChildProcess, WritingToAProgramThatStoppedReadingFails) {
    ChildProcess program;
    ASSERT_TRUE(
        program.Start("sh", {"-c", "exec 0<&-; echo closed; exec sleep 30"}, {}, {.input = true}));
    ASSERT_EQ(program.WaitForLine("closed", kLimit), "closed");
    EXPECT_FALSE(program.WriteLine("anyone there?"));  // and the test lives on
    EXPECT_EQ(program.Stop(), -1);                     // ended by the signal
}

TEST(ChildProcess, KillEndsAProgramThatIgnoresSigterm) {
    ChildProcess program;
    ASSERT_TRUE(program.Start("sh", {"-c", "trap '' TERM; echo ready; exec sleep 30"}));
    ASSERT_EQ(program.WaitForLine("ready", kLimit), "ready");
    EXPECT_EQ(program.Kill(), -1);
    EXPECT_FALSE(program.running());
    EXPECT_EQ(program.Kill(), -1);  // nothing left to end
}

TEST(ChildProcess, StopReadsWhatAProgramSaysAsItEnds) {
    // More than a pipe holds: unread, the program would wait on it for ever.
    ChildProcess program;
    ASSERT_TRUE(program.Start("sh", {"-c",
                                     "trap 'head -c 1000000 /dev/zero; exit 7' TERM; echo ready; "
                                     "while :; do sleep 0.1; done"}));
    ASSERT_EQ(program.WaitForLine("ready", kLimit), "ready");
    EXPECT_EQ(program.Stop(), 7);
    EXPECT_EQ(program.output().size(), std::string("ready\n").size() + 1000000);
}

TEST(ChildProcess, StandardErrorIsReadOnlyWhenAsked) {
    for (bool errors : {true, false}) {
        ChildProcess program;
        ASSERT_TRUE(program.Start("sh", {"-c", "echo out; echo err >&2"}, {}, {.errors = errors}));
        EXPECT_EQ(program.Wait(kLimit), 0);
        EXPECT_EQ(program.output().find("err") != std::string::npos, errors) << program.output();
        EXPECT_NE(program.output().find("out"), std::string::npos);
    }
}

}  // namespace
