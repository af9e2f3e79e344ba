/*
 * Signs a player in through a provider's web address and turns the JSON answer into an account or
 * a message to show. SignIn() sends the request, Read() sorts the outcome into unreachable,
 * refused, unreadable or signed in, and ReadAnswer() checks the account's fields. The result
 * arrives through the caller's callback.
 */
#include "services/SocialLogin.h"

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/services/Http.h"

namespace {

// Not owned: only the pointer is kept, so a provider must be replaced here before it is destroyed.
SocialLogin* current = nullptr;

constexpr std::size_t kLongestAnswer = 64 * 1024;
constexpr long kSignInTimeoutMs = 20'000;

class DesktopSocialLogin : public SocialLogin {
  public:
    explicit DesktopSocialLogin(std::string providerUrl) : base_(std::move(providerUrl)) {}

    bool IsConfigured() const override { return !base_.empty(); }

    void SignIn(std::string name, std::string email, const engine::Object& owner,
                Done done) override {
        if (!IsConfigured()) {
            // Here the callback runs before SignIn() returns, so callers must be ready for that.
            done({std::nullopt, "Social login is not set up."});
            return;
        }
        engine::HttpRequest request;
        request.url = base_ + "token";
        request.postBody = engine::json::Print({{"name", name}, {"email", email}});
        request.maxBytes = kLongestAnswer;
        request.totalTimeoutMs = kSignInTimeoutMs;
        // The lambda holds its own copy of the callback and not the provider, which is why Read()
        // is static.
        engine::Http::Get(std::move(request), owner,
                          [done](engine::HttpResult result) { done(Read(result)); });
    }

  private:
    static SocialSignInResult Read(const engine::HttpResult& result) {
        // Tested before the refusal case, or a failed connection would be reported as the service
        // saying no.
        if (result.status == 0) return {std::nullopt, "The sign-in service cannot be reached."};
        if (!result.ok) {
            // The provider's own reason when it gives one ({"error": text}).
            std::string why = "The sign-in service refused the sign-in.";
            auto answer = engine::json::ParseQuietly(result.body);
            if (answer.value && answer.value->is_object()) {
                if (auto error = engine::json::ReadText(*answer.value, "error");
                    error && !error->empty())
                    why = *error;
            }
            return {std::nullopt, why};
        }
        std::string why;
        std::optional<SocialAccount> account = SocialLogin::ReadAnswer(result.body, why);
        if (!account) {
            // The exact reason goes to the log; the player gets a general sentence.
            engine::log::Warning("social login: " + why);
            return {std::nullopt, "The sign-in service gave an answer the game cannot read."};
        }
        return {std::move(account), ""};
    }

    std::string base_;
};

}  // namespace

SocialLogin* SocialLogin::Current() {
    return current;
}

void SocialLogin::SetCurrent(SocialLogin* provider) {
    current = provider;
}

std::optional<SocialAccount> SocialLogin::ReadAnswer(std::string_view body, std::string& why) {
    auto parsed = engine::json::ParseQuietly(body);
    if (!parsed.value || !parsed.value->is_object()) {
        why = "the answer is not a JSON object";
        return std::nullopt;
    }
    const engine::Json& answer = *parsed.value;
    SocialAccount account;
    struct Field {
        const char* key;
        std::string* out;
    };
    // All four fields must be non-empty strings, and the first that fails ends the read. An answer
    // with only "id" and "name" stops at "email"; a numeric "id" is refused as well.
    for (Field f : {Field{"id", &account.id}, Field{"name", &account.name},
                    Field{"email", &account.email}, Field{"id_token", &account.idToken}}) {
        auto it = answer.find(f.key);
        if (it == answer.end() || !it->is_string() || it->get<std::string>().empty()) {
            why = std::string("the answer has no text \"") + f.key + "\"";
            return std::nullopt;
        }
        *f.out = it->get<std::string>();
    }
    return account;
}

std::unique_ptr<SocialLogin> MakeDesktopSocialLogin(std::string providerUrl) {
    // The base address names a folder: "token" is appended to it.
    if (!providerUrl.empty() && providerUrl.back() != '/') providerUrl += '/';
    return std::make_unique<DesktopSocialLogin>(std::move(providerUrl));
}
