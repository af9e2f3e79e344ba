#pragma once
// What of a message may reach a log line or be echoed back: secrets never do,
// and a code that is not one of ours is shown only in a short printable form, so
// a token sent as an event code is not written out whole.

#include <string>
#include <string_view>

namespace protocol {

// True for a key whose value is a secret, whatever its case: the access token
// ("at", "accessToken"), device ids ("dids"), any "...token...", receipts,
// signatures, secrets and passwords.
bool IsSecretKey(std::string_view key);

// An event code as it may appear in a log line or an "ERROR" answer: a code of
// the catalogue as it is; anything else with its unprintable bytes as '?', and
// when longer than a code can be, only its first bytes and its length.
std::string ShortCode(std::string_view code);

}  // namespace protocol
