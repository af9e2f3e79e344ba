#include "server/AccountServices.h"

#include "engine/Log.h"
#include "protocol/Utf8.h"
#include "server/PlayerName.h"
#include "server/UserDataEnvelope.h"

namespace server {
namespace {

using engine::Json;

// Device ids are short; a longer one is cut rather than stored whole.
constexpr size_t kLongestDeviceId = 128;
constexpr std::string_view kFallbackName = "Player";

// The "data" object of an envelope; an empty one when it has none.
const Json& DataOf(const Json& envelope) {
    static const Json kNone = Json::object();
    if (!envelope.is_object()) return kNone;
    auto it = envelope.find("data");
    return it != envelope.end() && it->is_object() ? *it : kNone;
}

std::string TextOf(const Json& data, std::string_view key) {
    return engine::json::ReadText(data, key).value_or("");
}

std::string DeviceIdOf(const Json& data) {
    std::string device = TextOf(data, "sno");
    if (device.size() > kLongestDeviceId) device.resize(kLongestDeviceId);
    return protocol::RepairUtf8(device);
}

}  // namespace

AccountServices::AccountServices(const ServerSettings& settings, Storage& storage, SessionHub& hub,
                                 WallClock wallClock)
    : settings_(settings), accounts_(storage), hub_(hub), wallClock_(std::move(wallClock)) {}

void AccountServices::Register(RequestRouter& router) {
    router.Register("GuestSignup", [this](RequestContext& context, const Json& envelope) {
        GuestSignup(context, DataOf(envelope));
    });
    router.Register("FBSignup", [this](RequestContext& context, const Json& envelope) {
        SocialSignup(context, DataOf(envelope));
    });
    router.Register("RLR", [this](RequestContext& context, const Json& envelope) {
        Relogin(context, DataOf(envelope));
    });
    router.Register("LOGOUT", [this](RequestContext& context, const Json&) { Logout(context); });
    router.Register("TRACKREPO", [](RequestContext&, const Json&) {});
}

void AccountServices::SignedIn(RequestContext& context, const Account& account,
                               const std::string& issuedSecret) {
    // The profile goes first: the client moves to the lobby on it, and what
    // the login handlers push ("config", the free coins) is for the lobby.
    // With a match to rejoin the client waits on the profile for the match's
    // state instead, so "rejoin" is true exactly when "RLRR" comes.
    RejoinRoute rejoin = rejoin_ ? rejoin_(account.id) : RejoinRoute{};
    ProfileExtras extras;
    extras.rejoin = rejoin.any();
    context.Reply(UserDataEnvelope(account, wallClock_(), extras, issuedSecret));
    context.BindPlayer(account.id);
    if (rejoin.state)
        context.Reply(*rejoin.state);
    else if (rejoin.ask)
        rejoin.ask();
}

void AccountServices::GuestSignup(RequestContext& context, const Json& data) {
    std::int64_t now = wallClock_();
    std::optional<Account> guest =
        accounts_.CreateGuest(DeviceIdOf(data), "", settings_.startingCoins, now);
    if (!guest) {
        context.Reply(RequestRouter::ErrorEnvelope("GuestSignup", "server error"));
        return;
    }
    engine::log::Info("session " + context.SessionId() + ": new guest " +
                      std::to_string(guest->id));
    SignedIn(context, *guest, guest->accessToken);
}

std::optional<Account> AccountServices::SocialAccount(RequestContext& context, const Json& data) {
    auto refuse = [&](const std::string& why) -> std::optional<Account> {
        context.LogRefusal("session " + context.SessionId() + ": social sign-in refused (" + why +
                           ")");
        return std::nullopt;
    };
    if (!provider_) return refuse("no social provider is enabled");
    std::string token = TextOf(data, "at");
    if (token.empty()) return refuse("no token");
    std::optional<SocialIdentity> identity = provider_->Verify(token, TextOf(data, "id"));
    if (!identity) return refuse("the token does not check out");
    SocialProfile profile;
    profile.socialId = identity->id;
    profile.name = CleanPlayerName(TextOf(data, "un"));
    if (profile.name.empty()) profile.name = CleanPlayerName(identity->name);
    if (profile.name.empty()) profile.name = kFallbackName;
    profile.email = identity->email;
    profile.deviceId = DeviceIdOf(data);
    bool created = false;
    std::optional<Account> account =
        accounts_.SignInSocial(profile, settings_.startingCoins, wallClock_(), &created);
    if (!account) return refuse("storage error");
    if (created)
        engine::log::Info("session " + context.SessionId() + ": new social account " +
                          std::to_string(account->id));
    return account;
}

void AccountServices::SocialSignup(RequestContext& context, const Json& data) {
    std::optional<Account> account = SocialAccount(context, data);
    if (!account) {
        context.Reply(RequestRouter::ErrorEnvelope("FBSignup", kSocialRefused));
        return;
    }
    SignedIn(context, *account, account->accessToken);
}

void AccountServices::Relogin(RequestContext& context, const Json& data) {
    auto refuse = [&](const std::string& why) {
        context.LogRefusal("session " + context.SessionId() + ": \"RLR\" refused (" + why + ")");
        context.Reply(RequestRouter::ErrorEnvelope("RLR", kNotSignedIn));
    };
    // A connection signed out elsewhere or by its own logout must not sign
    // itself back in: its client reconnects and signs in afresh.
    if (hub_.SignInEnded(context.SessionId())) return refuse("this connection was signed out");
    std::optional<long long> id = engine::json::ReadLong(data, "UserId");
    std::string secret = TextOf(data, "secret");
    if (id && !secret.empty()) {
        bool storageFailed = false;
        if (std::optional<Account> account =
                accounts_.FindByCredentials(*id, secret, &storageFailed)) {
            accounts_.TouchLogin(account->id, wallClock_());
            SignedIn(context, *account, "");
            return;
        }
        // Not "not signed in": that answer makes the client forget its session,
        // and a passing storage error must not cost a guest its account.
        if (storageFailed) {
            context.LogRefusal("session " + context.SessionId() +
                               ": \"RLR\" failed (storage error)");
            context.Reply(RequestRouter::ErrorEnvelope("RLR", kTryAgain));
            return;
        }
    }
    // The social form: a guest's reconnect sends empty social fields, so the
    // secret above is tried first and the social token only after it.
    auto social = data.find("fdata");
    if (social != data.end() && social->is_object()) {
        if (std::optional<Account> account = SocialAccount(context, DataOf(*social))) {
            SignedIn(context, *account, account->accessToken);
            return;
        }
    }
    refuse(id ? "no matching secret" : "no account named");
}

void AccountServices::Logout(RequestContext& context) {
    std::optional<std::int64_t> player = hub_.UnbindPlayer(context.SessionId());
    if (player)
        engine::log::Info("session " + context.SessionId() + ": player " + std::to_string(*player) +
                          " signed out");
}

}  // namespace server
