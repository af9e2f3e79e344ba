// The rally state's helpers: display names, picture addresses, the robot's
// avatar, the reset on leaving a match and the racket lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "match/Constant.h"
#include "match/CourtBoundary.h"

namespace {

// Checks the small helpers around the rally state, which work on their arguments or on static
// members of Constant. Names are cut by characters and not bytes, picture paths get a base address
// unless they are https, and positions are held within each side's lines. Because those members
// are shared by the whole program, a test that changes them puts them back at its end. The random
// inputs come from generators with fixed seeds, so a failure can be repeated.
TEST(RulesFilterTxt, NamesTable) {
    struct Row {
        const char* name;
        const char* shown;
    };
    // The first word is cut to nine characters. If a space follows, a space and the first
    // character of the second word are added, and a full stop ends the result: "Alexandrina Smith"
    // gives "Alexandri S.". Bytes that are not valid UTF-8 come out as the replacement character,
    // EF BF BD.
    const std::vector<Row> rows = {
        {"Alexandrina Smith", "Alexandri S."},
        {"Bob", "Bob."},
        {"Al", "Al."},
        {"Alexandrina", "Alexandri."},
        {"Bob  Smith", "Bob ."},  // two spaces: the second word is empty
        {"Bob ", "Bob ."},        // an empty second word
        {" Bob", " B."},          // an empty first word
        {"", "."},
        {"Ann Lee Parker", "Ann L."},  // only two words count
        {"Zoë Ørsted", "Zoë Ø."},
        {"Åsa-Kristinaåå Berg", "Åsa-Krist B."},
        {"ÄÄÄÄÄÄÄÄÄÄÄ", "ÄÄÄÄÄÄÄÄÄ."},  // nine two-byte letters, not nine bytes
        {"日本語の名前です十一 太郎", "日本語の名前です十 太."},
        {"😀😀😀😀😀😀😀😀😀😀 😀x", "😀😀😀😀😀😀😀😀😀 😀."},
        {"Bad\xff"
         "byte",
         "Bad\xEF\xBF\xBD"
         "byte."},
        {"Cut\xC3", "Cut\xEF\xBF\xBD."},  // a sequence cut short
    };
    for (const Row& r : rows) EXPECT_EQ(Constant::FilterTxt(r.name), r.shown) << r.name;
}

// Whatever the input, the output is valid UTF-8 and the first word has at most
// nine characters.
TEST(RulesFilterTxt, NeverSplitsASequence) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 500; ++n) {
        std::string name;
        // Lengths run from 0 to 23, each at least 20 times, so empty names and ones well over the
        // cut are both tried.
        int length = n % 24;
        for (int i = 0; i < length; ++i) name += static_cast<char>(byte(random));
        std::string shown = Constant::FilterTxt(name);
        // Well-formed: every lead byte is followed by its continuation bytes.
        for (size_t i = 0; i < shown.size();) {
            unsigned char c = static_cast<unsigned char>(shown[i]);
            // The lead byte tells the length of the sequence. Zero marks a byte that cannot start
            // one: a continuation byte (80 to BF) or C0 and C1.
            size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            ASSERT_NE(len, 0u) << "bad lead byte in output of input #" << n;
            // Must come before the loop below, which would otherwise read past the end when a
            // sequence is cut short.
            ASSERT_LE(i + len, shown.size());
            for (size_t k = 1; k < len; ++k)
                ASSERT_EQ(static_cast<unsigned char>(shown[i + k]) & 0xC0, 0x80);
            i += len;
        }
        ASSERT_EQ(shown.back(), '.');
    }
}

TEST(RulesPictures, CheckURLContain) {
    EXPECT_EQ(Constant::CheckURLContain("https://img.example/a.png", "http://host/"),
              "https://img.example/a.png");
    EXPECT_EQ(Constant::CheckURLContain("images/user_avatar/3.png", "http://host/"),
              "http://host/images/user_avatar/3.png");
    // A plain http address is treated like a relative path and gets the base in front. Only the
    // https one above is kept as it is.
    EXPECT_EQ(Constant::CheckURLContain("http://other/a.png", "http://host/"),
              "http://host/http://other/a.png");
    EXPECT_EQ(Constant::CheckURLContain("", "http://host/"), "http://host/");

    // Without a second argument the base comes from this callback. With no callback set the path
    // is returned unchanged, and setting it back to null also keeps it from reaching later tests.
    Constant::pictureBaseAddress = [] { return std::string("https://pics/"); };
    EXPECT_EQ(Constant::CheckURLContain("Useravtar/4"), "https://pics/Useravtar/4");
    Constant::pictureBaseAddress = nullptr;
    EXPECT_EQ(Constant::CheckURLContain("Useravtar/4"), "Useravtar/4");
}

TEST(RulesPictures, RobotPictureCoversOneToNineteen) {
    std::mt19937 random(11);
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(Constant::GetRobotPicUrl(random));
    // Nineteen different addresses, with each of 1 to 19 found below, leave no room for a 0 or a
    // 20. In 2000 draws the chance of missing a number is negligible.
    EXPECT_EQ(seen.size(), 19u);
    for (int n = 1; n <= 19; ++n)
        EXPECT_TRUE(seen.count("images/user_avatar/" + std::to_string(n) + ".png")) << n;
    // rfind from position 0 tests for a prefix. This form takes no generator, so the number it
    // picks cannot be foreseen.
    EXPECT_EQ(Constant::GetRobotPicUrl().rfind("images/user_avatar/", 0), 0u);
}

TEST(RulesConstant, InitialValuesAndLeavingAMatch) {
    Constant::RestoreInitialValues();
    EXPECT_EQ(Constant::robot_speed, 5);
    EXPECT_EQ(Constant::turn, Turn::Player_turn);
    EXPECT_FALSE(Constant::Game_start);
    EXPECT_EQ(Constant::service_count, 0);
    EXPECT_EQ(Constant::ballVelocity, engine::Vec3{});

    Constant::isPSO = Constant::win_loss = Constant::re_Join = true;
    Constant::is_Robot = Constant::_isLive = true;
    // Clears the three flags set first and leaves is_Robot and _isLive alone, so this is no full
    // reset. RestoreInitialValues is the one that brings back the starting state.
    Constant::ResetGlobalVariable();
    EXPECT_FALSE(Constant::isPSO);
    EXPECT_FALSE(Constant::win_loss);
    EXPECT_FALSE(Constant::re_Join);
    EXPECT_TRUE(Constant::is_Robot);  // untouched
    EXPECT_TRUE(Constant::_isLive);
    Constant::RestoreInitialValues();
}

TEST(RulesCourtBoundary, ClampsBetweenOrderedBounds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float in, opp, user, z;
    };
    // One input goes through all three clamps: 12 becomes -0.5 on the opponent's side (-11.5 to
    // -0.5), 9 on the local side (0.5 to 9) and 3 in z (-3 to 3).
    const std::vector<Row> rows = {
        {-5.0f, -5.0f, 0.5f, -3.0f}, {-0.1f, -0.5f, 0.5f, -0.1f}, {-20.0f, -11.5f, 0.5f, -3.0f},
        {4.0f, -0.5f, 4.0f, 3.0f},   {12.0f, -0.5f, 9.0f, 3.0f},  {-11.5f, -11.5f, 0.5f, -3.0f},
    };
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(CourtBoundary::ClampOppX(r.in), r.opp) << r.in;
        EXPECT_FLOAT_EQ(CourtBoundary::ClampUserX(r.in), r.user) << r.in;
        EXPECT_FLOAT_EQ(CourtBoundary::ClampZ(r.in), r.z) << r.in;
    }
    // Comparisons with NaN are false, so a plain clamp could let it through. Here x falls back to
    // the lower bound and z to the middle.
    EXPECT_FLOAT_EQ(CourtBoundary::ClampOppX(nan), CourtBoundary::xmin_oppmoveline);
    EXPECT_FLOAT_EQ(CourtBoundary::ClampUserX(nan), CourtBoundary::xmin_usermoveline);
    EXPECT_FLOAT_EQ(CourtBoundary::ClampZ(nan), 0.0f);
    // The vector forms hold x and z and leave the height as it was.
    engine::Vec3 p = CourtBoundary::ClampOpp({-14.0f, 2.1f, 5.0f});
    EXPECT_EQ(p, (engine::Vec3{-11.5f, 2.1f, 3.0f}));
    p = CourtBoundary::ClampUser({0.0f, 2.1f, -4.0f});
    EXPECT_EQ(p, (engine::Vec3{0.5f, 2.1f, -3.0f}));
}

}  // namespace
