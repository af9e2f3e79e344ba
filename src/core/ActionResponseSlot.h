#pragma once
// The one list cell waiting for the answer to its action (GS.CellActionHandler).
// The cell is held together with its owner's lifetime: when the row is
// destroyed before the answer arrives, the answer is dropped with a log line
// instead of reaching a destroyed object.

#include <string>

#include "core/IActionResponse.h"
#include "engine/Object.h"

class ActionResponseSlot {
  public:
    // `handler` answers for as long as `owner` lives (usually the cell itself).
    void Set(const engine::Object& owner, IActionResponse& handler);
    void Set(engine::Life owner, IActionResponse& handler);
    void Clear();

    // A handler is set and its owner still lives.
    bool IsSet() const;

    // Passes the answer to the waiting cell. False when nobody waits or the
    // cell is gone (then the slot is cleared). The cell may set another
    // handler from inside OnSuccess.
    bool OnSuccess(const std::string& text);

  private:
    IActionResponse* handler_ = nullptr;
    engine::Life owner_;
};
