#pragma once
// Stateless helpers of the match: the ballistic launch velocity, the seeded
// random integers, the 3-vector text of the wire and the result-slot reader.

#include <string>
#include <string_view>

#include "core/IningStatus.h"
#include "engine/Json.h"
#include "engine/Math.h"

class BasicStuff {
  public:
    // The quote that the JSON object model leaves around printed text values.
    static constexpr std::string_view trim_char_arry = "\"";

    // Steepest elevation tried when an aim cannot be reached at the asked one.
    static constexpr float kMaxLaunchAngle = 85.f;

    // The launch velocity that carries a ball over the displacement
    // `direction` (aim point minus ball position) at the elevation `angle`
    // (degrees) under the world's gravity `g` (its length), drag aside: the
    // ball starts at `angle` above the horizontal, towards the aim point's
    // horizontal direction, and passes through the aim point.
    //
    // An aim that cannot be reached at that elevation (one at or above the
    // line the ball leaves along) is reached at the nearest steeper elevation,
    // raised one degree at a time up to kMaxLaunchAngle, with a log line. An
    // aim straight above or below the ball, or one that is still out of reach,
    // or a non-finite input gives the zero vector (logged): the ball then just
    // drops. The result is always finite.
    static engine::Vec3 GetDirectionVector(engine::Vec3 direction, float angle,
                                           float g = kDefaultGravity);

    // A uniform integer from v1 to v2 - 1 (engine::Random, so a seeded match
    // replays). An empty range gives v1.
    static int GiveRandomNumber(int v1, int v2);

    // "(x, y, z)": the first and last character dropped, the rest split at the
    // commas. A text that does not read as three finite numbers gives the zero
    // vector with a log line.
    static engine::Vec3 getVector3fromString(std::string_view text);
    // The same, telling whether the text was read.
    static bool TryVector3fromString(std::string_view text, engine::Vec3& out);

    // A new result slot: "tp" -> Totalpoint, "winset" -> Winner, quotes trimmed.
    // Missing fields stay empty.
    static IningStatus ParseInningData(const engine::Json& json);

    static constexpr float kDefaultGravity = 9.81f;
};
