#pragma once
// JSON for the whole game: nlohmann-json with 32-bit floats as the number type
// (numbers the client writes are 32-bit floats), plus the reading rule every
// message handler uses: take the printed value, strip surrounding double quotes,
// then parse, so "5", 5 and "5.0" read alike and a missing field stops the handler.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

namespace json {

// The deepest nesting of arrays and objects accepted from outside input. Every
// message, file and answer the game or the server reads stays far below it;
// printing, copying and destroying a value recurse once per level, so a value
// nested 100,000 deep would end the process on its stack.
inline constexpr int kMostNesting = 64;

enum class ParseFault { None, NotJson, TooDeep };

struct ParseResult {
    std::optional<Json> value;
    ParseFault fault = ParseFault::None;
    std::string error;  // why, when there is no value
};

// Parses text with no log line; refuses nesting deeper than `mostNesting`
// before anything is built. Every parse of outside input goes through here
// (or through Parse below).
ParseResult ParseQuietly(std::string_view text, int mostNesting = kMostNesting);
// Parses text; nullopt (and a log line naming `what`) when it is not JSON or
// nests too deep.
std::optional<Json> Parse(std::string_view text, std::string_view what = "json");
// The deepest nesting of arrays and objects in JSON text, counted without
// parsing (brackets inside strings do not count); stops counting once above
// `stopAbove`. Linear, no recursion, any bytes.
int NestingDepth(std::string_view text, int stopAbove = kMostNesting);
// Compact print, UTF-8 kept as is.
std::string Print(const Json& value);

// The printed value with one pair of surrounding double quotes removed.
std::string Text(const Json& value);

// The reading rule for one field. Each returns nullopt when the field is missing
// or its text does not parse as the type.
std::optional<std::string> ReadText(const Json& object, std::string_view key);
std::optional<int> ReadInt(const Json& object, std::string_view key);
std::optional<long long> ReadLong(const Json& object, std::string_view key);
std::optional<float> ReadFloat(const Json& object, std::string_view key);
std::optional<bool> ReadBool(const Json& object, std::string_view key);

// Parses a text by the same rule ("true"/"false", integers, decimals).
std::optional<int> ParseInt(std::string_view text);
std::optional<long long> ParseLong(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);

// Reads the fields of one message in order and stops at the first one that is
// missing or unreadable: later Get calls do nothing and return false, and one
// log line names the handler and the field.
//
//   FieldReader r(msg, "HTHR");
//   int points = 0; std::string name;
//   if (!r.Get("pts", points) || !r.Get("name", name)) return;
class FieldReader {
  public:
    FieldReader(const Json& object, std::string_view handler);
    bool Get(std::string_view key, std::string& out);
    bool Get(std::string_view key, int& out);
    bool Get(std::string_view key, long long& out);
    bool Get(std::string_view key, float& out);
    bool Get(std::string_view key, bool& out);
    // The raw value of an object or array field.
    bool GetJson(std::string_view key, Json& out);
    bool ok() const { return ok_; }

  private:
    bool Fail(std::string_view key);
    const Json& object_;
    std::string handler_;
    bool ok_ = true;
};

// The 3-vector text form "(x.x, y.y, z.z)": one decimal each.
std::string FormatVec3(Vec3 v);
// Accepts "(x, y, z)" with any decimals and blanks; nullopt when malformed or not finite.
std::optional<Vec3> ParseVec3(std::string_view text);

}  // namespace json
}  // namespace engine
