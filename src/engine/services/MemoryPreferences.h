#pragma once
// A preference store that lives in memory only (tests and tools). Save() counts
// its calls and can be told to fail.

#include "engine/services/ValuePreferences.h"

namespace engine {

class MemoryPreferences : public ValuePreferences {
  public:
    bool Save() override;

    int saves() const { return saves_; }
    void SetSaveFails(bool fails) { saveFails_ = fails; }

  private:
    int saves_ = 0;
    bool saveFails_ = false;
};

}  // namespace engine
