#include "protocol/Base64.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <limits>

namespace protocol {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bit 24 marks a character outside the alphabet. Decoding ORs the four values of
// a group, each table already shifted into its place, so one test at the end of
// the text says whether any character was bad.
constexpr std::uint32_t kBad = 1u << 24;

using DecodeTable = std::array<std::uint32_t, 256>;

constexpr DecodeTable MakeDecodeTable(int shift) {
    DecodeTable table{};
    for (auto& v : table) v = kBad;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint32_t>(i) << shift;
    return table;
}

constexpr DecodeTable kDecode0 = MakeDecodeTable(18);
constexpr DecodeTable kDecode1 = MakeDecodeTable(12);
constexpr DecodeTable kDecode2 = MakeDecodeTable(6);
constexpr DecodeTable kDecode3 = MakeDecodeTable(0);

std::uint32_t Group(const unsigned char* in) {
    return kDecode0[in[0]] | kDecode1[in[1]] | kDecode2[in[2]] | kDecode3[in[3]];
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    if (bytes.empty()) return out;
    // EVP_EncodeBlock writes one block: the standard alphabet, "=" padding, no line
    // breaks (those come from the EVP_Encode{Init,Update,Final} stream API only).
    constexpr size_t kMost = static_cast<size_t>(std::numeric_limits<int>::max()) / 4 * 3;
    if (bytes.size() > kMost) return out;
    // One extra byte for the terminating zero OpenSSL writes.
    out.resize((bytes.size() + 2) / 3 * 4 + 1);
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(written));
    return out;
}

bool DecodeBase64Into(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    if (text.empty()) return true;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    size_t groups = text.size() / 4;
    size_t padding = (text.back() == '=') + (text[text.size() - 2] == '=');
    out.resize(groups * 3 - padding);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    std::uint32_t seen = 0;
    // Every group but the last has four alphabet characters; "=" is outside the
    // alphabet, so padding anywhere else is refused here.
    for (size_t g = 0; g + 1 < groups; ++g, in += 4, dst += 3) {
        std::uint32_t n = Group(in);
        seen |= n;
        dst[0] = static_cast<unsigned char>(n >> 16);
        dst[1] = static_cast<unsigned char>(n >> 8);
        dst[2] = static_cast<unsigned char>(n);
    }
    // The last group: its one or two "=" stand for zero bits, and the bits that no
    // output byte uses must be zero, so each text has one meaning.
    unsigned char last[4] = {in[0], in[1], in[2], in[3]};
    if (padding >= 1) last[3] = 'A';
    if (padding == 2) last[2] = 'A';
    std::uint32_t n = Group(last);
    seen |= n;
    if (seen & kBad) return false;
    if (padding == 2 && (n & 0xFFFF) != 0) return false;
    if (padding == 1 && (n & 0xFF) != 0) return false;
    dst[0] = static_cast<unsigned char>(n >> 16);
    if (padding < 2) dst[1] = static_cast<unsigned char>(n >> 8);
    if (padding < 1) dst[2] = static_cast<unsigned char>(n);
    return true;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    if (!DecodeBase64Into(text, out)) return std::nullopt;
    return out;
}

}  // namespace protocol
