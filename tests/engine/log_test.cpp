/*
 * Checks that registered secrets are masked in log lines, that mark-up is stripped or turned into
 * terminal colours, and that quaternions agree with Euler angles.
 */
#include "engine/Log.h"

#include <gtest/gtest.h>

#include "engine/Math.h"

using namespace engine;

TEST(Log, MasksRegisteredSecretsInEveryLine) {
    log::Capture capture;
    log::AddSecret("tok-123456");
    log::Info("<color=blue>SEND : </color> : {\"at\":\"tok-123456\",\"x\":\"tok-123456\"}");
    // The secret list outlives the capture, so it is emptied here to keep it from masking lines in
    // later tests.
    log::ClearSecrets();
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].find("tok-123456"), std::string::npos);
    EXPECT_NE(capture.lines()[0].find("<color=blue>"), std::string::npos);  // mark-up kept
}

TEST(Log, StripsAndColoursMarkup) {
    EXPECT_EQ(log::StripMarkup("<color=red><b>ERROR OCCURED</b></color>"), "ERROR OCCURED");
    // Only known tags are removed; a bare < or an unknown tag is ordinary text.
    EXPECT_EQ(log::StripMarkup("a < b and <unknown> stay"), "a < b and <unknown> stay");
    std::string ansi = log::MarkupToAnsi("<color=blue>SEND</color>");
    EXPECT_NE(ansi.find("\x1b[34m"), std::string::npos);
    EXPECT_EQ(ansi.find("<color"), std::string::npos);
}

TEST(Quat, EulerRoundTripsAndRotates) {
    Quat q = Quat::Euler(0, 90, 0);
    Vec3 v = q * Vec3{1, 0, 0};
    EXPECT_NEAR(v.x, 0, 1e-5);
    EXPECT_NEAR(v.z, -1, 1e-5);
    Vec3 e = Quat::Euler(30, 45, 60).eulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 60, 1e-3);
}
