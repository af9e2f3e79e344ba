/*
 * Checks the JSON helpers: lenient reading of single fields, a reader that stops at the first
 * fault, printing, parsing with a nesting limit, and vectors written as text. Field reads work on
 * the printed value without its quotes, so the text "5" and the number 5 read alike. Parsing comes
 * in a quiet form that returns the kind of fault and a form that logs it under a label given by
 * the caller.
 */
#include "engine/Json.h"

#include <gtest/gtest.h>

#include "engine/Log.h"

using engine::Json;
using namespace engine::json;

namespace {

// A row holds one message and what the four readers should make of the same key; nullopt means
// that the reader must give no value.
struct ReadCase {
    const char* message;
    const char* key;
    std::optional<int> asInt;
    std::optional<float> asFloat;
    std::optional<bool> asBool;
    std::optional<std::string> asText;
};

class ReadingRule : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingRule, ReadsPrintedValueWithQuotesStripped) {
    const ReadCase& c = GetParam();
    Json msg = Json::parse(c.message);
    EXPECT_EQ(ReadInt(msg, c.key), c.asInt);
    EXPECT_EQ(ReadFloat(msg, c.key), c.asFloat);
    EXPECT_EQ(ReadBool(msg, c.key), c.asBool);
    EXPECT_EQ(ReadText(msg, c.key), c.asText);
}

// Whole numbers read as int even when written 7.0, while 5.5 reads only as float. 99999999999 is
// above the int limit of 2147483647 but fits a float; 1e39 is above the float limit of about
// 3.4e38. A null value reads as the text "null", whereas a missing key, or an array in place of an
// object, gives nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadingRule,
    ::testing::Values(
        ReadCase{R"({"a":"5"})", "a", 5, 5.f, std::nullopt, "5"},
        ReadCase{R"({"a":5})", "a", 5, 5.f, std::nullopt, "5"},
        ReadCase{R"({"a":"5.5"})", "a", std::nullopt, 5.5f, std::nullopt, "5.5"},
        ReadCase{R"({"a":2.5})", "a", std::nullopt, 2.5f, std::nullopt, "2.5"},
        ReadCase{R"({"a":"7.0"})", "a", 7, 7.f, std::nullopt, "7.0"},
        ReadCase{R"({"a":-3})", "a", -3, -3.f, std::nullopt, "-3"},
        ReadCase{R"({"a":"true"})", "a", std::nullopt, std::nullopt, true, "true"},
        ReadCase{R"({"a":false})", "a", std::nullopt, std::nullopt, false, "false"},
        ReadCase{R"({"a":"True"})", "a", std::nullopt, std::nullopt, true, "True"},
        ReadCase{R"({"a":"abc"})", "a", std::nullopt, std::nullopt, std::nullopt, "abc"},
        ReadCase{R"({"a":"Zoë \"Z\""})", "a", std::nullopt, std::nullopt, std::nullopt,
                 "Zoë \"Z\""},
        ReadCase{R"({"a":""})", "a", std::nullopt, std::nullopt, std::nullopt, ""},
        ReadCase{R"({"a":null})", "a", std::nullopt, std::nullopt, std::nullopt, "null"},
        ReadCase{R"({"a":"0x10"})", "a", std::nullopt, std::nullopt, std::nullopt, "0x10"},
        ReadCase{R"({"a":"inf"})", "a", std::nullopt, std::nullopt, std::nullopt, "inf"},
        // Beyond the float range: no number rather than an infinite one.
        ReadCase{R"({"a":"1e39"})", "a", std::nullopt, std::nullopt, std::nullopt, "1e39"},
        ReadCase{R"({"a":"-1e39"})", "a", std::nullopt, std::nullopt, std::nullopt, "-1e39"},
        ReadCase{R"({"a":"99999999999"})", "a", std::nullopt, 99999999999.f, std::nullopt,
                 "99999999999"},
        ReadCase{R"({"b":1})", "a", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        ReadCase{R"([1,2])", "a", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));

TEST(FieldReader, StopsAtTheFirstMissingFieldAndSaysWhich) {
    engine::log::Capture capture;
    Json msg = Json::parse(R"({"name":"Ann","pts":"11","win":"x"})");
    FieldReader r(msg, "HTHR");
    std::string name;
    // The -1 shows later that a failed read leaves its target alone.
    int pts = 0, sets = -1;
    bool win = false;
    EXPECT_TRUE(r.Get("name", name));
    EXPECT_TRUE(r.Get("pts", pts));
    EXPECT_FALSE(r.Get("sets", sets));
    EXPECT_FALSE(r.Get("win", win));  // later reads do nothing once stopped
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(name, "Ann");
    EXPECT_EQ(pts, 11);
    EXPECT_EQ(sets, -1);
    EXPECT_TRUE(capture.Contains("HTHR"));
    EXPECT_TRUE(capture.Contains("\"sets\""));
    EXPECT_FALSE(capture.Contains("\"win\""));
}

TEST(JsonNumbers, AreThirtyTwoBitFloats) {
    Json j = Json::parse("{\"v\":0.1}");
    static_assert(std::is_same_v<Json::number_float_t, float>);
    // The float must be printed as a float; widened to double it would come out as 0.10000000149.
    EXPECT_EQ(Print(j), "{\"v\":0.1}");
    EXPECT_EQ(Print(Json{{"t", "Zoë"}}), "{\"t\":\"Zoë\"}");
}

TEST(JsonParse, BadTextIsALogLineNotAThrow) {
    engine::log::Capture capture;
    EXPECT_FALSE(Parse("{\"a\":", "settings").has_value());
    EXPECT_TRUE(capture.Contains("settings"));
}

TEST(JsonParse, NestingDepthCountsBracketsOutsideStrings) {
    struct Case {
        const char* text;
        int depth;
    };
    // Depth is the highest number of brackets open at once, not their total. In the fourth row the
    // brackets open as object, array, object, array, which gives 4; the fifth has five arrays but
    // at most 3 open together.
    const Case cases[] = {
        {"", 0},
        {"5", 0},
        {"[]", 1},
        {"{\"a\":[1,{\"b\":[]}]}", 4},
        {"[[],[],[[]]]", 3},
        {"\"[[[[\"", 0},
        {"[\"]]]\\\"[[\"]", 1},  // an escaped quote does not end the string
        {"[\"\\\\\",[[]]]", 3},  // an escaped backslash does
        {"]]]][", 1},            // stray closers never go below zero
        {"{\"\\u005b\":1}", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(NestingDepth(c.text), c.depth) << c.text;
}

TEST(JsonParse, RefusesNestingAboveTheLimitBeforeBuildingAnything) {
    // Builds the opening brackets followed by as many closing ones: 3 levels of square brackets
    // give [[[]]].
    auto nested = [](int levels, char open, char close) {
        std::string s(levels, open);
        return s + std::string(levels, close);
    };
    // The limit itself is still accepted; one level more is refused.
    EXPECT_TRUE(ParseQuietly(nested(kMostNesting, '[', ']')).value.has_value());
    // The unclosed brackets and the nested braces are not valid JSON either. They must still
    // report TooDeep, which shows that depth is checked before the text is parsed.
    for (const std::string& text : {nested(kMostNesting + 1, '[', ']'), nested(150000, '[', ']'),
                                    std::string(150000, '['), nested(100000, '{', '}')}) {
        ParseResult result = ParseQuietly(text);
        EXPECT_FALSE(result.value.has_value());
        EXPECT_EQ(result.fault, ParseFault::TooDeep);
    }
    EXPECT_EQ(ParseQuietly("{\"a\":").fault, ParseFault::NotJson);

    engine::log::Capture capture;
    EXPECT_FALSE(Parse(nested(1000, '[', ']'), "layout").has_value());
    EXPECT_TRUE(capture.Contains("layout: not valid JSON (nested deeper than 64 levels)"));
}

TEST(VectorText, FormatsOneDecimalAndParsesBack) {
    // The tie 1.25 rounds up to 1.3, where printf would normally give 1.2, and -0.04 becomes 0.0
    // without a minus sign.
    EXPECT_EQ(FormatVec3({1.25f, -0.04f, 12.f}), "(1.3, 0.0, 12.0)");
    EXPECT_EQ(FormatVec3({-7.5f, 2.1f, 0.f}), "(-7.5, 2.1, 0.0)");
    auto v = ParseVec3("(-7.5, 2.1, 0.0)");
    ASSERT_TRUE(v);
    EXPECT_FLOAT_EQ(v->x, -7.5f);
    EXPECT_FLOAT_EQ(v->y, 2.1f);
    EXPECT_TRUE(ParseVec3("(1,2,3)").has_value());
    // Parentheses and exactly three finite numbers are required; 1e999 overflows and is refused
    // like inf.
    for (const char* bad : {"", "()", "(1, 2)", "(1, 2, 3, 4)", "1, 2, 3", "(a, 2, 3)",
                            "(1, 2, inf)", "(nan, 0, 0)", "(1e999, 0, 0)"})
        EXPECT_FALSE(ParseVec3(bad).has_value()) << bad;
}

}  // namespace
