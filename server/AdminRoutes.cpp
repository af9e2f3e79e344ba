/*
 * Answers the administrator's HTTP requests. Answer is the way in: it hands back nullopt for paths
 * of others, settles whether the endpoint exists, then who is asking, and just then lets Maintain
 * or Disconnect act. Those two assume these checks are done and make none of their own. The
 * switches themselves live in Maintenance and SessionHub, held by reference, so both must outlive
 * this object.
 */
#include "server/AdminRoutes.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "engine/Log.h"
#include "server/SessionHub.h"

namespace server {
namespace {

WebResponse Json(int status, const engine::Json& body) {
    WebResponse r;
    r.status = status;
    r.contentType = "application/json";
    r.body = engine::json::Print(body);
    return r;
}

WebResponse Refusal(int status, std::string_view message) {
    return Json(status, {{"error", std::string(message)}});
}

// Compares two secrets in time that depends on neither: their digests are compared.
bool SameSecret(std::string_view a, std::string_view b) {
    // Digests have one fixed length, so the comparison covers the same number of bytes even when
    // the two strings differ in length.
    unsigned char da[SHA256_DIGEST_LENGTH], db[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), da);
    SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), db);
    return CRYPTO_memcmp(da, db, sizeof da) == 0;
}

// A missing key, text that is no number, a negative value and more than a week all end as nullopt,
// which Maintain answers with one 400. The bound is inclusive: 604800 passes, 604801 does not.
std::optional<std::int64_t> Seconds(const ParsedTarget& target, const std::string& key) {
    auto it = target.query.find(key);
    if (it == target.query.end()) return std::nullopt;
    std::optional<long long> value = engine::json::ParseLong(it->second);
    if (!value || *value < 0 || *value > 7 * 24 * 3600) return std::nullopt;
    return *value;
}

}  // namespace

AdminRoutes::AdminRoutes(std::string token, Maintenance& maintenance, SessionHub& hub)
    : token_(std::move(token)), maintenance_(maintenance), hub_(hub) {}

// The slash in the prefix keeps a path such as "/administrator" out; substr shortens itself on a
// short target, so no length check is needed.
bool AdminRoutes::IsAdminPath(std::string_view target) {
    return target.substr(0, 7) == "/admin/" || target == "/admin";
}

// Relies on Answer having turned away an empty token_ first; otherwise a bare "Bearer " would
// match it. The scheme word is compared exactly, including its case.
bool AdminRoutes::Authorised(const AdminRequest& request) const {
    constexpr std::string_view kBearer = "Bearer ";
    std::string_view header = request.authorization;
    if (header.substr(0, kBearer.size()) != kBearer) return false;
    return SameSecret(header.substr(kBearer.size()), token_);
}

std::optional<WebResponse> AdminRoutes::Answer(const AdminRequest& request) const {
    if (!IsAdminPath(request.target)) return std::nullopt;
    ParsedTarget target = ParseTarget(request.target);
    const bool known = target.path == "/admin/maintenance" || target.path == "/admin/disconnect";
    // Must stay ahead of the 403 below, so that a server without a token gives the same answer
    // whoever asks.
    if (token_.empty() || !target.ok || !known) return Refusal(404, "not found");
    if (!request.fromLoopback || !Authorised(request)) {
        // "wrong token" also covers a missing header; a remote request is logged as remote
        // whatever its token.
        engine::log::Warning(std::string("admin: ") + request.method + " refused (" +
                             (request.fromLoopback ? "wrong token" : "not from this machine") +
                             ")");
        return Refusal(403, "forbidden");
    }
    if (target.path == "/admin/disconnect") return Disconnect(request);
    return Maintain(request, target);
}

WebResponse AdminRoutes::Maintain(const AdminRequest& request, const ParsedTarget& target) const {
    // One reading of the clock serves both the change and the view below, so the answer describes
    // the moment of the change.
    auto now = Maintenance::Clock::now();
    if (request.method == "POST") {
        auto action = target.query.find("action");
        std::string what = action == target.query.end() ? "" : action->second;
        if (what == "announce") {
            auto seconds = Seconds(target, "start_after");
            if (!seconds) return Refusal(400, "start_after: whole seconds, at most a week");
            maintenance_.Announce(*seconds, now, hub_);
        } else if (what == "start") {
            auto seconds = Seconds(target, "remove_after");
            if (!seconds) return Refusal(400, "remove_after: whole seconds, at most a week");
            maintenance_.Start(*seconds, now, hub_);
        } else if (what == "end") {
            maintenance_.End();
        } else {
            return Refusal(400, "action: announce, start or end");
        }
    } else if (request.method != "GET") {
        return Refusal(405, "GET or POST");
    }
    // A GET arrives here with nothing changed; a POST reports the state its action left.
    Maintenance::View view = maintenance_.Now(now);
    return Json(200, {{"phase", Maintenance::PhaseName(view.phase)},
                      {"start_after", view.startAfter},
                      {"remove_after", view.removeAfter}});
}

WebResponse AdminRoutes::Disconnect(const AdminRequest& request) const {
    if (request.method != "POST") return Refusal(405, "POST");
    engine::json::ParseResult body = engine::json::ParseQuietly(request.body);
    std::optional<long long> player = body.value && body.value->is_object()
                                          ? engine::json::ReadLong(*body.value, "id")
                                          : std::nullopt;
    if (!player) return Refusal(400, "body: {\"id\": the player's id}");
    // A player without an open connection is no error: the answer is still 200, with "closed"
    // false.
    const bool closed = hub_.CutPlayer(*player, "cut by the administrator");
    engine::log::Info("admin: the connection of player " + std::to_string(*player) +
                      (closed ? " is cut" : " is not open"));
    return Json(200, {{"closed", closed}});
}

}  // namespace server
