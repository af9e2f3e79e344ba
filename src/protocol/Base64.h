#pragma once
// Standard Base64 (RFC 4648 alphabet "A-Z a-z 0-9 + /") with "=" padding, the
// form the encrypted envelopes travel in.

#include <optional>
#include <string>
#include <string_view>

namespace protocol {

std::string EncodeBase64(std::string_view bytes);

// Strict decoding: the length is a multiple of four, only the standard alphabet,
// padding only at the end (at most two "="), no blanks or line breaks, and the
// unused bits of the last character are zero. Anything else is nullopt.
std::optional<std::string> DecodeBase64(std::string_view text);

// The same into `out` (its storage reused); false, and `out` unspecified, for
// text that DecodeBase64 refuses.
bool DecodeBase64Into(std::string_view text, std::string& out);

}  // namespace protocol
