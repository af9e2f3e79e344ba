#pragma once
// Statics shared by the 3D button kit: the active layer, the message-box
// block, the double-click interval, the screen rectangle of an object and the
// lists of rectangle callbacks every button joins.
//
// Screen rectangles here use the kit's top-left origin (see _TrelvoInput.h).
// A rectangle is either there or not: an object without a mesh, one behind
// the camera, or a hidden button has no rectangle and contains no point.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::graph {
class Camera;
class Node;
}  // namespace engine::graph

namespace Trelvo::Gaming::Engine {

// A screen rectangle that may be absent. Contains() is false for an absent
// rectangle and for _TrelvoInput::InvalidTouch.
struct ScreenRect {
    std::optional<engine::Rect> rect;

    bool has() const { return rect.has_value(); }
    bool Contains(engine::Vec2 p) const;
    static ScreenRect None() { return {}; }
    bool operator==(const ScreenRect&) const = default;
};

class GameEngine {
  public:
    static inline std::string CurrentLayer = "Base";
    static inline bool isMessageOn = false;
    static bool IsMessageOn() { return isMessageOn; }
    static void SetMessageOn(bool on) { isMessageOn = on; }

    static constexpr float DOUBLE_CLICK_THRESH_HOLD = 0.5f;
    static constexpr int SIZE = 8;  // corners of a box

    // The eight corners of the object's mesh bounds (in the world) projected by
    // `cam`, y turned to the top-left origin; the rectangle spans them, widened
    // by `buffer`: x on the left, y at the top, width on the right, height at
    // the bottom. No mesh, a corner behind the camera or a value that is not
    // finite: no rectangle.
    static ScreenRect GetBoundingRect(const engine::graph::Node& obj,
                                      const engine::graph::Camera& cam);
    static ScreenRect GetBoundingRect(const engine::graph::Node& obj,
                                      const engine::graph::Camera& cam, engine::Rect buffer);

    // No network check in the kit itself.
    static bool IsInternetConnection() { return false; }

    // Callbacks with their owners; a dead owner's entry is skipped and dropped.
    static void AddDrawRect(const engine::Object& owner, std::function<void()> fn);
    static void AddResetRect(const engine::Object& owner, std::function<void()> fn);
    // Calls every live DrawRects (ResetRects) entry in the order added.
    static void DrawRect();
    static void ResetRect();
    static std::size_t DrawRectCount();
    static std::size_t ResetRectCount();

    // Everything back to its first value (tests).
    static void Reset();

  private:
    struct Entry {
        engine::Life owner;
        std::function<void()> fn;
    };
    static void RunAll(std::vector<Entry>& list);
    static inline std::vector<Entry> DrawRects;
    static inline std::vector<Entry> ResetRects;
};

}  // namespace Trelvo::Gaming::Engine
