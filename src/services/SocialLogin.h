#pragma once
// The social network's sign-in as the game uses it: the player's account (its
// id, name and e-mail address) and an id token the game server can verify.
// The login screen asks for the account through the process's provider
// (SocialLogin::Current, set by the app); what it does with the answer is the
// login's business (LoginProcess::OnSocialSignIn).
//
// A provider answers on the main thread, in a later frame, and only while the
// owner that asked is alive; it never blocks the frame loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Object.h"

struct SocialAccount {
    std::string id;
    std::string name;
    std::string email;
    std::string idToken;
};

struct SocialSignInResult {
    std::optional<SocialAccount> account;  // set when signed in
    std::string error;                     // why not, for the player
};

class SocialLogin {
  public:
    using Done = std::function<void(SocialSignInResult)>;
    virtual ~SocialLogin() = default;

    // A provider is set up (the desktop one: "social_provider_url" is not empty).
    virtual bool IsConfigured() const = 0;
    // Signs the player with this name and e-mail address in.
    virtual void SignIn(std::string name, std::string email, const engine::Object& owner,
                        Done done) = 0;

    // The process's provider (set by the app or a test), or nullptr.
    static SocialLogin* Current();
    static void SetCurrent(SocialLogin* provider);

    // The provider's answer {"id", "name", "email", "id_token"} (all non-empty
    // texts); nullopt with `why` set when it is anything else.
    static std::optional<SocialAccount> ReadAnswer(std::string_view body, std::string& why);
};

// The desktop provider: an HTTPS POST of {"name", "email"} to
// `providerUrl` + "token" through the engine's HTTP client.
std::unique_ptr<SocialLogin> MakeDesktopSocialLogin(std::string providerUrl);
