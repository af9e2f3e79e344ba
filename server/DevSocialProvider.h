#pragma once
// The development social sign-in provider, hosted by the game server itself
// when the setting "dev_social_provider" is on. It stands in for a social
// network: anyone may ask it for a token for a name and an e-mail address, so
// it is for development only.
//
//   POST /dev-social/token  {"name": text, "email": text}
//     200 {"id", "name", "email", "id_token"}    400 {"error": text}
//
// The id is "dev-" and a digest of the lower-cased address, the same on every
// server. The id_token is base64url(payload JSON) "." base64url(HMAC-SHA-256 of
// the first part), the payload being {"sub": id, "name", "email", "aud":
// "tt-dev-social", "iat", "exp"} (unix seconds; a token lives 10 minutes). The
// signing key is derived from the storage's token key, so tokens stay good
// across restarts and no key file of its own is needed.
//
// The game server checks a token from "FBSignup" with Verify: the signature,
// "aud", the expiry and that "sub" is the id the client names.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "server/Storage.h"

namespace server {

struct SocialIdentity {
    std::string id;
    std::string name;
    std::string email;
};

struct ProviderAnswer {
    int status = 200;
    engine::Json body;
};

class DevSocialProvider {
  public:
    static constexpr std::string_view kAudience = "tt-dev-social";
    static constexpr std::int64_t kLifetimeSeconds = 600;
    // A token is at most this long; anything longer is not one of ours.
    static constexpr size_t kLongestToken = 4096;

    using WallClock = std::function<std::int64_t()>;  // unix seconds

    DevSocialProvider(std::string key, WallClock clock);

    // The signing key of a storage that is open ("" when it is not).
    static std::string KeyFrom(const Storage& storage);
    // The stable id of an e-mail address.
    static std::string IdFor(std::string_view email);

    // The answer to a POST body.
    ProviderAnswer AnswerTokenRequest(std::string_view body) const;
    // A signed token for an identity, issued now.
    std::string IssueToken(const SocialIdentity& identity) const;
    // Any payload signed as a token ("" without a key).
    std::string Sign(const engine::Json& payload) const;
    // The identity a token names when it is ours, unexpired, for our audience
    // and for `claimedId`; nullopt otherwise.
    std::optional<SocialIdentity> Verify(std::string_view token, std::string_view claimedId) const;

  private:
    std::string Signature(std::string_view signedPart) const;

    std::string key_;
    WallClock clock_;
};

}  // namespace server
