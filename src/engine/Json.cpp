/*
 * Turns outside text into Json values and reads message fields from them. Parsing first measures
 * nesting by a flat scan, then hands the text to the library and turns its exceptions into a
 * fault. The typed Read functions go through ReadText, which looks a key up and takes the value's
 * text, and then through the Parse function of their type, so a quoted number and a bare one meet
 * the same checks. FieldReader adds a latch on top: after its first failure no further field is
 * read.
 */
#include "engine/Json.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/Log.h"

namespace engine::json {

int NestingDepth(std::string_view text, int stopAbove) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character, whatever it is, cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                // One level past the limit settles the caller's comparison, so the rest of the
                // text need not be scanned.
                if (deepest > stopAbove) return deepest;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closers at depth zero are ignored, so "]]][" counts as one level and cannot
            // hide nesting behind a negative depth.
            --depth;
        }
    }
    return deepest;
}

ParseResult ParseQuietly(std::string_view text, int mostNesting) {
    ParseResult result;
    if (NestingDepth(text, mostNesting) > mostNesting) {
        result.fault = ParseFault::TooDeep;
        result.error = "nested deeper than " + std::to_string(mostNesting) + " levels";
        return result;
    }
    try {
        result.value = Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        result.fault = ParseFault::NotJson;
        result.error = e.what();
    }
    return result;
}

std::optional<Json> Parse(std::string_view text, std::string_view what) {
    ParseResult parsed = ParseQuietly(text);
    if (!parsed.value) {
        log::Warning(std::string(what) + ": not valid JSON (" + parsed.error + ")");
        return std::nullopt;
    }
    return std::move(parsed.value);
}

std::string Print(const Json& value) {
    // Invalid UTF-8 is replaced rather than thrown: a message must always print.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Values other than strings come back as printed, so a null field reads as the text null: present
// for ReadText, but refused by the number and bool parsers.
std::string Text(const Json& value) {
    // A string's printed form is its text in quotes; the text itself is what the
    // rule leaves once the quotes are stripped (escapes are not left behind).
    if (value.is_string()) return value.get<std::string>();
    std::string printed = Print(value);
    if (printed.size() >= 2 && printed.front() == '"' && printed.back() == '"')
        return printed.substr(1, printed.size() - 2);
    return printed;
}

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The result points into the object, so it is good only while that object lives unchanged. A value
// that is not an object counts as lacking the key.
const Json* Field(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::optional<long long> ParseLong(std::string_view text) {
    text = Trim(text);
    // from_chars takes a minus sign but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12" returns here, while "12x" goes on and is refused by
    // ParseFloat too.
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return value;
    // A decimal with no fraction ("5.0") is an integer too.
    if (auto f = ParseFloat(text)) {
        double d = *f;
        // The bound keeps the cast within the range of long long; "1e3" gives 1000, "5.5" is
        // refused.
        if (std::floor(d) == d && std::fabs(d) < 9.0e15) return static_cast<long long>(d);
    }
    return std::nullopt;
}

std::optional<int> ParseInt(std::string_view text) {
    auto v = ParseLong(text);
    // Checked before narrowing, so 3000000000 is refused, not wrapped.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<float> ParseFloat(std::string_view text) {
    text = Trim(text);
    if (text.empty() || text.size() > 64) return std::nullopt;
    // strtod needs a terminating zero, which a string_view does not promise.
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(v))
        return std::nullopt;
    // strtod also reads hex and "inf"; only plain decimals are numbers here.
    for (char c : copy)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
              c == 'e' || c == 'E'))
            return std::nullopt;
    // A decimal beyond the float range would become infinite.
    if (std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(v);
}

// Case is ignored, so "TRUE" passes, but "1" and "0" are not taken as bools.
std::optional<bool> ParseBool(std::string_view text) {
    text = Trim(text);
    auto eq = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
        return true;
    };
    if (eq("true")) return true;
    if (eq("false")) return false;
    return std::nullopt;
}

std::optional<std::string> ReadText(const Json& object, std::string_view key) {
    const Json* f = Field(object, key);
    if (!f) return std::nullopt;
    return Text(*f);
}

std::optional<int> ReadInt(const Json& object, std::string_view key) {
    auto t = ReadText(object, key);
    return t ? ParseInt(*t) : std::nullopt;
}

std::optional<long long> ReadLong(const Json& object, std::string_view key) {
    auto t = ReadText(object, key);
    return t ? ParseLong(*t) : std::nullopt;
}

std::optional<float> ReadFloat(const Json& object, std::string_view key) {
    auto t = ReadText(object, key);
    return t ? ParseFloat(*t) : std::nullopt;
}

std::optional<bool> ReadBool(const Json& object, std::string_view key) {
    auto t = ReadText(object, key);
    return t ? ParseBool(*t) : std::nullopt;
}

// The object is kept by reference and must outlive the reader; the handler name is copied.
FieldReader::FieldReader(const Json& object, std::string_view handler)
    : object_(object), handler_(handler) {}

// Returns false so that a caller can pass the result straight on. Each Get tests ok_ before
// reading, so this logs at most once per reader.
bool FieldReader::Fail(std::string_view key) {
    ok_ = false;
    log::Warning(handler_ + ": field \"" + std::string(key) +
                 "\" is missing or unreadable; the rest of the message is dropped");
    return false;
}

// Shared body of the typed Get calls. out is written only on success, so a caller's default
// survives a failure. Fail is private, so the members pass in a pointer to it for this free
// function to call.
template <class T, class Reader>
static bool ReadInto(FieldReader& r, bool ok, std::string_view key, T& out, Reader read,
                     const Json& object, bool (FieldReader::*fail)(std::string_view)) {
    if (!ok) return false;
    auto v = read(object, key);
    if (!v) return (r.*fail)(key);
    out = *v;
    return true;
}

bool FieldReader::Get(std::string_view key, std::string& out) {
    return ReadInto(*this, ok_, key, out, ReadText, object_, &FieldReader::Fail);
}
bool FieldReader::Get(std::string_view key, int& out) {
    return ReadInto(*this, ok_, key, out, ReadInt, object_, &FieldReader::Fail);
}
bool FieldReader::Get(std::string_view key, long long& out) {
    return ReadInto(*this, ok_, key, out, ReadLong, object_, &FieldReader::Fail);
}
bool FieldReader::Get(std::string_view key, float& out) {
    return ReadInto(*this, ok_, key, out, ReadFloat, object_, &FieldReader::Fail);
}
bool FieldReader::Get(std::string_view key, bool& out) {
    return ReadInto(*this, ok_, key, out, ReadBool, object_, &FieldReader::Fail);
}

// Copies the value as it is, without the text step, so arrays and objects keep their structure.
bool FieldReader::GetJson(std::string_view key, Json& out) {
    if (!ok_) return false;
    const Json* f = Field(object_, key);
    if (!f) return Fail(key);
    out = *f;
    return true;
}

std::string FormatVec3(Vec3 v) {
    char buf[96];
    // Halves round away from zero; a value that rounds to zero prints "0.0", never "-0.0".
    auto one = [](float f) {
        // 0.25 becomes 2.5, rounds to 3 and prints 0.3, where printf alone would usually give 0.2.
        double r = std::round(static_cast<double>(f) * 10.0) / 10.0;
        return r == 0.0 ? 0.0 : r;
    };
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", one(v.x), one(v.y), one(v.z));
    return buf;
}

std::optional<Vec3> ParseVec3(std::string_view text) {
    text = Trim(text);
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    float parts[3];
    for (int i = 0; i < 3; ++i) {
        size_t comma = text.find(',');
        // The first two parts need a comma after them and the last must have none, so "(1, 2)" and
        // "(1, 2, 3, 4)" both fail.
        if ((i < 2) != (comma != std::string_view::npos)) return std::nullopt;
        auto v = ParseFloat(text.substr(0, comma));
        if (!v) return std::nullopt;
        parts[i] = *v;
        if (i < 2) text.remove_prefix(comma + 1);
    }
    return Vec3{parts[0], parts[1], parts[2]};
}

}  // namespace engine::json
