/*
 * Decides by a key's name whether its value is secret, and cuts event codes down to a form fit for
 * output.
 */
#include "protocol/LogForm.h"

#include "protocol/MessageCatalogue.h"

namespace protocol {
namespace {

constexpr size_t kLongestShownCode = 16;
constexpr size_t kShownOfLongCode = 4;

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c < 0x20 || c > 0x7e) c = '?';
    return out;
}

}  // namespace

bool IsSecretKey(std::string_view key) {
    std::string k = Lower(key);
    // These short names must match whole: "at" is also part of "data", so a substring test would
    // mask every payload.
    if (k == "at" || k == "dids" || k == "sig") return true;
    // Found anywhere in the lowered key, so "accessToken" matches through "token".
    for (std::string_view part : {"token", "receipt", "signature", "secret", "password"})
        if (k.find(part) != std::string::npos) return true;
    return false;
}

std::string ShortCode(std::string_view code) {
    if (FindMessage(code, Direction::ToServer) || FindMessage(code, Direction::ToClient))
        return std::string(code);
    if (code.size() <= kLongestShownCode) return Printable(code);
    // A 40-byte unknown code starting with "abcdef" becomes "abcd...(40 bytes)".
    return Printable(code.substr(0, kShownOfLongCode)) + "...(" + std::to_string(code.size()) +
           " bytes)";
}

}  // namespace protocol
