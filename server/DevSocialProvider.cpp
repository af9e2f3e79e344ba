/*
 * Issues and checks signed identity tokens for sign-in by name and e-mail address. A request body
 * is parsed, cleaned and turned into an identity whose id is computed from the address, then
 * signed; Verify signs the received first half again and reads the payload only when the two
 * signatures agree. Both directions use the key and clock given at construction. No issued token
 * is recorded, so whether one is accepted depends on its signature, its fields, the clock and the
 * claimed id. With an empty key nothing is issued and Verify accepts nothing.
 */
#include "server/DevSocialProvider.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "protocol/Base64.h"
#include "server/PlayerName.h"

namespace server {
namespace {

// Where the signing key comes from: a digest of this label under the token key.
constexpr std::string_view kKeyLabel = "dev-social-provider signing key 1";
// How far ahead of our clock a token's "iat" may be (another server's clock).
constexpr std::int64_t kClockSkew = 60;
constexpr size_t kLongestEmail = 254;

// Drops the padding and swaps the two characters that are special in URLs. The bytes FB FF encode
// to "+/8=" and leave here as "-_8". The result holds no '.', which is why a dot can join the
// halves of a token.
std::string Base64Url(std::string_view bytes) {
    std::string text = protocol::EncodeBase64(bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return text;
}

// Undoes Base64Url: "-_8" becomes "+/8", and padding up to a multiple of four gives "+/8=" for the
// decoder.
std::optional<std::string> FromBase64Url(std::string_view text) {
    std::string standard(text);
    for (char& c : standard) {
        // The standard alphabet and explicit padding are refused, so only the URL form is
        // accepted.
        if (c == '+' || c == '/' || c == '=') return std::nullopt;
        if (c == '-') c = '+';
        if (c == '_') c = '/';
    }
    while (standard.size() % 4 != 0) standard += '=';
    return protocol::DecodeBase64(standard);
}

// Strips spaces and tabs only. A trailing line break stays, and PlausibleEmail then refuses the
// address.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::string(text);
}

// Changes ASCII letters only and ignores the locale, so an id cannot differ between machines set
// up differently.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A plain address: printable ASCII with no blanks, one '@' with text on both
// sides.
bool PlausibleEmail(std::string_view email) {
    // The shortest address that can pass is "a@b".
    if (email.size() < 3 || email.size() > kLongestEmail) return false;
    // Bytes above 127 fail whether char is signed or not: they are either negative or greater than
    // '~'.
    for (char c : email)
        if (c <= ' ' || c > '~' || c == '<' || c == '>' || c == '"') return false;
    size_t at = email.find('@');
    return at != std::string_view::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string_view::npos;
}

ProviderAnswer Refusal(int status, std::string message) {
    return {status, engine::Json{{"error", std::move(message)}}};
}

// The pointer leads into the object, so it is good only while that object lives unchanged. A
// missing field and one of another type both give null; a number is not converted to text.
const std::string* TextField(const engine::Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

DevSocialProvider::DevSocialProvider(std::string key, WallClock clock)
    : key_(std::move(key)), clock_(std::move(clock)) {}

std::string DevSocialProvider::KeyFrom(const Storage& storage) {
    return storage.SecretDigest(kKeyLabel);
}

std::string DevSocialProvider::IdFor(std::string_view email) {
    std::string normal = Lower(Trimmed(email));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // An empty id means the digest failed; AnswerTokenRequest answers that with 500.
    if (!EVP_Digest(normal.data(), normal.size(), digest, &size, EVP_sha256(), nullptr)) return "";
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id = "dev-";
    for (unsigned int i = 0; i < 12 && i < size; ++i) {
        id += kDigits[digest[i] >> 4];
        id += kDigits[digest[i] & 15];
    }
    return id;
}

// Returns 43 characters for the 32-byte MAC, or "" without a key or when HMAC fails. Callers must
// test for "" before using the result.
std::string DevSocialProvider::Signature(std::string_view signedPart) const {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (key_.empty() || !HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
                              reinterpret_cast<const unsigned char*>(signedPart.data()),
                              signedPart.size(), mac, &size))
        return "";
    return Base64Url(std::string_view(reinterpret_cast<const char*>(mac), size));
}

std::string DevSocialProvider::IssueToken(const SocialIdentity& identity) const {
    // The clock is read once, so "exp" is exactly 600 after "iat": 1000 gives 1600.
    std::int64_t now = clock_();
    engine::Json payload = {{"sub", identity.id},
                            {"name", identity.name},
                            {"email", identity.email},
                            {"aud", std::string(kAudience)},
                            {"iat", now},
                            {"exp", now + kLifetimeSeconds}};
    return Sign(payload);
}

std::string DevSocialProvider::Sign(const engine::Json& payload) const {
    // The signature covers the encoded text, not the JSON, so Verify can check it without having
    // to print the payload identically.
    std::string signedPart = Base64Url(engine::json::Print(payload));
    std::string signature = Signature(signedPart);
    if (signature.empty()) return "";
    return signedPart + "." + signature;
}

ProviderAnswer DevSocialProvider::AnswerTokenRequest(std::string_view body) const {
    if (key_.empty()) return Refusal(503, "the provider has no signing key");
    std::optional<engine::Json> request = engine::json::ParseQuietly(body).value;
    if (!request || !request->is_object())
        return Refusal(400, "the body must be a JSON object with \"name\" and \"email\"");
    const std::string* name = TextField(*request, "name");
    const std::string* email = TextField(*request, "email");
    if (!name || !email) return Refusal(400, "\"name\" and \"email\" must be texts");
    SocialIdentity identity;
    identity.name = CleanPlayerName(*name);
    // Tested after cleaning, since a name that arrives with text may have none left.
    if (identity.name.empty()) return Refusal(400, "the name is empty");
    identity.email = Trimmed(*email);
    if (!PlausibleEmail(identity.email)) return Refusal(400, "the e-mail address is not valid");
    identity.id = IdFor(identity.email);
    std::string token = IssueToken(identity);
    if (identity.id.empty() || token.empty()) return Refusal(500, "cannot sign a token");
    return {200, engine::Json{{"id", identity.id},
                              {"name", identity.name},
                              {"email", identity.email},
                              {"id_token", token}}};
}

std::optional<SocialIdentity> DevSocialProvider::Verify(std::string_view token,
                                                        std::string_view claimedId) const {
    if (key_.empty() || token.empty() || token.size() > kLongestToken || claimedId.empty())
        return std::nullopt;
    // There must be exactly one dot, or the split into two halves would be ambiguous.
    size_t dot = token.find('.');
    if (dot == std::string_view::npos || token.find('.', dot + 1) != std::string_view::npos)
        return std::nullopt;
    std::string_view signedPart = token.substr(0, dot);
    std::string_view signature = token.substr(dot + 1);
    std::string expected = Signature(signedPart);
    // An empty expected signature must fail here, or it would equal an empty second half. The
    // sizes are compared first because CRYPTO_memcmp reads the same length from both sides; its
    // running time does not show where they differ.
    if (expected.empty() || expected.size() != signature.size() ||
        CRYPTO_memcmp(expected.data(), signature.data(), expected.size()) != 0)
        return std::nullopt;
    // Only what we signed is read from here on.
    std::optional<std::string> text = FromBase64Url(signedPart);
    if (!text) return std::nullopt;
    std::optional<engine::Json> payload = engine::json::ParseQuietly(*text).value;
    if (!payload || !payload->is_object()) return std::nullopt;
    const std::string* sub = TextField(*payload, "sub");
    const std::string* audience = TextField(*payload, "aud");
    const std::string* name = TextField(*payload, "name");
    const std::string* email = TextField(*payload, "email");
    auto iat = payload->find("iat");
    auto exp = payload->find("exp");
    if (!sub || !audience || !name || !email || iat == payload->end() || exp == payload->end() ||
        !iat->is_number_integer() || !exp->is_number_integer())
        return std::nullopt;
    std::int64_t now = clock_();
    // "exp" is exclusive and the skew inclusive: at 1000 an "exp" of 1000 is refused, an "iat" of
    // 1060 passes and 1061 does not.
    if (*audience != kAudience || *sub != claimedId || now >= exp->get<std::int64_t>() ||
        iat->get<std::int64_t>() > now + kClockSkew)
        return std::nullopt;
    return SocialIdentity{*sub, *name, *email};
}

}  // namespace server
