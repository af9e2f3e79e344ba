/*
 * Projects an object's bounds to a screen rectangle and keeps two callback lists, one for
 * recomputing rectangles and one for clearing them. Each entry pairs a function with its owner's
 * life token, and RunAll drops the entries of dead owners before it calls the rest. The lists, the
 * layer and the message flag are static, so all buttons share them.
 */
#include "input/GameEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/graph/Camera.h"
#include "engine/graph/Node.h"
#include "input/_TrelvoInput.h"

namespace Trelvo::Gaming::Engine {

bool ScreenRect::Contains(engine::Vec2 p) const {
    // Edges count as inside on all four sides, so a point on a border shared by two rectangles
    // hits both.
    if (!rect || _TrelvoInput::IsInvalid(p)) return false;
    return p.x >= rect->x && p.x <= rect->x + rect->width && p.y >= rect->y &&
           p.y <= rect->y + rect->height;
}

ScreenRect GameEngine::GetBoundingRect(const engine::graph::Node& obj,
                                       const engine::graph::Camera& cam) {
    return GetBoundingRect(obj, cam, engine::Rect{});
}

ScreenRect GameEngine::GetBoundingRect(const engine::graph::Node& obj,
                                       const engine::graph::Camera& cam, engine::Rect buffer) {
    std::optional<engine::graph::Bounds> bounds = obj.worldBounds();
    if (!bounds) return ScreenRect::None();
    const engine::Vec3 c = bounds->center;
    const engine::Vec3 e = bounds->extents;
    std::array<engine::Vec3, SIZE> points = {
        engine::Vec3{c.x - e.x, c.y - e.y, c.z - e.z},
        engine::Vec3{c.x + e.x, c.y - e.y, c.z - e.z},
        engine::Vec3{c.x - e.x, c.y + e.y, c.z - e.z},
        engine::Vec3{c.x + e.x, c.y + e.y, c.z - e.z},
        engine::Vec3{c.x - e.x, c.y - e.y, c.z + e.z},
        engine::Vec3{c.x + e.x, c.y - e.y, c.z + e.z},
        engine::Vec3{c.x - e.x, c.y + e.y, c.z + e.z},
        engine::Vec3{c.x + e.x, c.y + e.y, c.z + e.z},
    };
    const float height = static_cast<float>(cam.pixelHeight());
    float xmin = std::numeric_limits<float>::infinity(), ymin = xmin;
    float xmax = -xmin, ymax = -xmin;
    for (const engine::Vec3& corner : points) {
        engine::Vec3 pos = cam.WorldToScreenPoint(corner);
        // One corner level with or behind the camera voids the whole rectangle, since its
        // projection would not bound the object.
        if (!pos.finite() || pos.z <= 0) return ScreenRect::None();
        // With a height of 1080, a corner at 1000 becomes 80. Turning y before the min and max
        // makes ymin the top edge.
        pos.y = height - pos.y;
        xmin = std::min(xmin, pos.x);
        xmax = std::max(xmax, pos.x);
        ymin = std::min(ymin, pos.y);
        ymax = std::max(ymax, pos.y);
    }
    // With xmin 100, xmax 300, buffer.x 10 and buffer.width 20, the rectangle starts at 90 and is
    // 230 wide, ending at 320. buffer.x goes into the width too, or moving the left edge would
    // pull the right one along.
    engine::Rect r{xmin - buffer.x, ymin - buffer.y, xmax - xmin + buffer.x + buffer.width,
                   ymax - ymin + buffer.y + buffer.height};
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
        !std::isfinite(r.height))
        return ScreenRect::None();
    return ScreenRect{r};
}

void GameEngine::AddDrawRect(const engine::Object& owner, std::function<void()> fn) {
    // An empty function is refused here because calling it in RunAll would throw.
    if (fn) DrawRects.push_back({owner.life(), std::move(fn)});
}

void GameEngine::AddResetRect(const engine::Object& owner, std::function<void()> fn) {
    if (fn) ResetRects.push_back({owner.life(), std::move(fn)});
}

void GameEngine::RunAll(std::vector<Entry>& list) {
    std::erase_if(list, [](const Entry& e) { return !engine::Alive(e.owner); });
    // A callback may add entries (a button made by another's handler): walk a copy.
    std::vector<Entry> copy = list;
    // The owner is tested again before each call, as an earlier callback may have destroyed it.
    for (const Entry& e : copy)
        if (engine::Alive(e.owner)) e.fn();
}

void GameEngine::DrawRect() {
    RunAll(DrawRects);
}
void GameEngine::ResetRect() {
    RunAll(ResetRects);
}

std::size_t GameEngine::DrawRectCount() {
    // Dead entries go first, so the count covers live owners only.
    std::erase_if(DrawRects, [](const Entry& e) { return !engine::Alive(e.owner); });
    return DrawRects.size();
}

std::size_t GameEngine::ResetRectCount() {
    std::erase_if(ResetRects, [](const Entry& e) { return !engine::Alive(e.owner); });
    return ResetRects.size();
}

// Buttons made earlier leave both lists as well, and they join only on construction.
void GameEngine::Reset() {
    CurrentLayer = "Base";
    isMessageOn = false;
    DrawRects.clear();
    ResetRects.clear();
}

}  // namespace Trelvo::Gaming::Engine
