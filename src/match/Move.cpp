/*
 * Keeps no drag state: each call logs its angle, then skips the turn if it isn't finite.
 */
#include "match/Move.h"

#include <cmath>
#include <string>

#include "engine/Input.h"
#include "engine/Log.h"

void Move::OnMouseDrag() {
    const float a = engine::Input::GetAxis("Mouse X") * 10 * 0.017453292f;
    engine::log::Info("df" + std::to_string(a));
    if (!std::isfinite(a)) return;
    object_.RotateAround({0, -1, 0}, -a);
}
