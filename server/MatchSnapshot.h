#pragma once
// Reading a match's saved state back (OnlineMatch::Resume, MatchReferee::Load).
// The state comes back from shared storage another instance wrote, so it is
// outside input: every field is checked for its type and range, and the first
// fault is kept with the field's path ("referee.score.points: ...") for the
// caller's `why`. After a fault every read answers false and leaves its output
// as it was, so a reader may read on and look at ok() once.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Json.h"

namespace server {

// Far above any match the game plays, far below where an int could wrap: the
// bound of every saved count (points, rallies).
inline constexpr int kMostSavedCount = 1'000'000;

class SavedFields {
  public:
    // `path` names the object in the faults ("" for the top level).
    SavedFields(const engine::Json& object, std::string path, std::string& why);

    bool ok() const { return why_.empty(); }
    // Records a fault of the field `key` ("" for the object itself), unless
    // one was recorded before. Always false.
    bool Refuse(std::string_view key, std::string_view what);

    bool Whole(std::string_view key, std::int64_t least, std::int64_t most, std::int64_t& out);
    bool Whole(std::string_view key, int least, int most, int& out);
    bool Text(std::string_view key, std::string& out);
    bool Flag(std::string_view key, bool& out);
    // An array of exactly two.
    bool Pair(std::string_view key, int least, int most, std::array<int, 2>& out);
    bool Flags(std::string_view key, std::array<bool, 2>& out);
    // The field as it is, present (any type).
    const engine::Json* Field(std::string_view key);
    // An object field, for a nested reader; nullptr on a fault. `orNull`: a
    // null value is allowed too (then nullptr and no fault).
    const engine::Json* Object(std::string_view key, bool orNull = false);
    // The path of a nested field, for its own reader.
    std::string PathOf(std::string_view key) const;

  private:
    const engine::Json& object_;
    std::string path_;
    std::string& why_;
};

}  // namespace server
