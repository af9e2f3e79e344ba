/*
 * Turns an aim into a launch velocity and reads the match's text values. Nothing is kept between
 * calls. Bad input does not throw here: the launch solver and the logging vector reader fall back
 * to the zero vector, while TryVector3fromString leaves the decision to its caller.
 */
#include "match/BasicStuff.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/Random.h"

namespace {

// Used for log lines only; snprintf cuts very large values short instead of running past the
// buffer.
std::string Text(engine::Vec3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", v.x, v.y, v.z);
    return text;
}

}  // namespace

engine::Vec3 BasicStuff::GetDirectionVector(engine::Vec3 direction, float angle, float g) {
    using engine::Vec3;
    if (!direction.finite() || !std::isfinite(angle) || !std::isfinite(g) || g <= 0) {
        engine::log::Warning("GetDirectionVector: refused " + Text(direction) + " at " +
                             std::to_string(angle) + " degrees, g " + std::to_string(g));
        return {};
    }
    // Positive when the aim is above the ball, negative when it is below.
    const float h = direction.y;
    const Vec3 horizontal{direction.x, 0, direction.z};
    const float dist = horizontal.magnitude();
    if (dist < 1e-4f) {
        engine::log::Warning("GetDirectionVector: aim " + Text(direction) +
                             " is straight above or below the ball, no launch");
        return {};
    }
    const Vec3 along = horizontal / dist;
    const float asked = engine::Clamp(angle, 0.f, kMaxLaunchAngle);
    // The aim must lie below the line the ball leaves along, by a margin, or
    // the speed needed grows without bound.
    const float margin = 1e-3f * std::max(dist, 1.f);
    // For example, an aim 4 away and 3 up asked at 30 degrees fails, as 4 tan 30 is only 2.31. The
    // angle climbs to 37, where 4 tan 37 = 3.014 clears 3 by more than the margin of 0.004. The
    // small addition to the limit absorbs rounding in the steps.
    for (float a = asked; a <= kMaxLaunchAngle + 1e-3f; a += 1.f) {
        const double rad = static_cast<double>(a) * engine::kDeg2Rad;
        const double below = dist * std::tan(rad) - h;  // aim below the launch line by this
        if (below <= margin) continue;
        const double c = std::cos(rad);
        // Height after dist: dist tan(a) - g dist^2 / (2 s^2 cos^2 a) = h.
        const double s = std::sqrt(g * double(dist) * dist / (2.0 * c * c * below));
        if (!std::isfinite(s)) break;
        if (a != asked) {
            engine::log::Info("GetDirectionVector: aim " + Text(direction) + " out of reach at " +
                              std::to_string(asked) + " degrees, launched at " + std::to_string(a));
        }
        return along * static_cast<float>(s * c) +
               Vec3::up() * static_cast<float>(s * std::sin(rad));
    }
    engine::log::Warning("GetDirectionVector: aim " + Text(direction) +
                         " out of reach at any angle, no launch");
    return {};
}

int BasicStuff::GiveRandomNumber(int v1, int v2) {
    return engine::Random::Range(v1, v2);
}

bool BasicStuff::TryVector3fromString(std::string_view text, engine::Vec3& out) {
    // On failure out is left untouched, so a caller keeps its earlier value.
    std::optional<engine::Vec3> v = engine::json::ParseVec3(text);
    if (!v) return false;
    out = *v;
    return true;
}

engine::Vec3 BasicStuff::getVector3fromString(std::string_view text) {
    engine::Vec3 v;
    if (TryVector3fromString(text, v)) return v;
    engine::log::Warning("getVector3fromString: \"" + std::string(text) +
                         "\" is not a 3-vector, zero used");
    return {};
}

IningStatus BasicStuff::ParseInningData(const engine::Json& json) {
    IningStatus status;
    if (auto tp = engine::json::ReadText(json, "tp")) status.Totalpoint = *tp;
    if (auto win = engine::json::ReadText(json, "winset")) status.Winner = *win;
    return status;
}
