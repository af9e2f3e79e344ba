#pragma once
// UTF-8 clean-up for text that arrives from outside.

#include <string>
#include <string_view>

namespace protocol {

// The text with every malformed sequence (bad lead byte, truncated or overlong
// sequence, surrogate, code point above U+10FFFF) replaced by U+FFFD, as a
// lenient UTF-8 decoder reads it.
std::string RepairUtf8(std::string_view bytes);

// The same in place: well-formed text, the usual case, is read once and left as
// it is.
void RepairUtf8InPlace(std::string& text);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The text without one leading byte-order mark (EF BB BF).
std::string_view DropByteOrderMark(std::string_view text);

}  // namespace protocol
