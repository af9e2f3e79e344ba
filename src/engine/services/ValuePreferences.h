#pragma once
// The typed key-value table behind both preference stores: a JSON object whose
// members are integers, 32-bit floats or texts. The JSON number kinds keep the
// type (5 is an int, 5.0 a float), so a value read back has the type it was
// written with, and a read of another type gets the fallback.

#include <string>
#include <string_view>

#include "engine/Json.h"
#include "engine/services/Preferences.h"

namespace engine {

class ValuePreferences : public Preferences {
  public:
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    int GetInt(std::string_view key, int fallback = 0) const override;
    float GetFloat(std::string_view key, float fallback = 0) const override;
    std::string GetString(std::string_view key, std::string_view fallback = "") const override;

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    // The whole table (an object), as it would be saved.
    const Json& values() const { return values_; }

  protected:
    ValuePreferences();
    void ReplaceValues(Json values) { values_ = std::move(values); }

  private:
    const Json* Find(std::string_view key) const;
    Json values_;
};

}  // namespace engine
