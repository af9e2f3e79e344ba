/*
 * Joins this server process to its peers through Redis and carries player messages between them.
 * Start has to succeed before the sending and lookup methods are used, because it fills the keys,
 * links and helpers that they dereference. Outgoing messages are small JSON objects whose "k"
 * names the kind, published on another instance's channel; there Arrived unpacks them and hands
 * them to the hub or to the match callbacks. Beside this a thread of its own renews presence until
 * Stop ends it.
 */
#include "server/ClusterNode.h"

#include <algorithm>
#include <future>

#include "engine/Log.h"
#include "server/cluster/ClusterScript.h"

namespace server {
namespace {

using Json = engine::Json;

// How long Start waits for the bus's first subscription.
constexpr std::chrono::seconds kSubscribeWait{10};

// To the instance holding the player (KEYS[1] names it), on its channel
// (ARGV[1] is the channels' common beginning): the number of instances that
// received it, -1 when nobody holds the player.
constexpr std::string_view kDeliver = R"lua(
local holder = redis.call('GET', KEYS[1])
if not holder then return -1 end
return redis.call('PUBLISH', ARGV[1] .. holder, ARGV[2])
)lua";

// A missing or non-string member reads as "", so a malformed bus message gives its handler an
// empty text instead of an exception.
std::string Text(const Json& value, const char* name) {
    auto it = value.find(name);
    return it != value.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

ClusterNode::ClusterNode(const ServerSettings& settings, SessionHub& hub)
    : settings_(settings), hub_(hub), instance_(cluster::NewInstanceId()) {}

// A std::thread still joinable at destruction ends the process, so the beat thread has to be
// joined first.
ClusterNode::~ClusterNode() {
    Stop();
}

// With leases of 15000 and 9000 ms the beat comes every 3000 ms, so a beat or two can be late
// before the shorter lease runs out.
std::chrono::milliseconds ClusterNode::BeatInterval() const {
    return std::chrono::milliseconds(std::min(settings_.instanceLeaseMs, settings_.matchLeaseMs) /
                                     3);
}

bool ClusterNode::Start(MatchMail mail, std::string& error) {
    keys_ = cluster::ClusterKeys::Make(settings_.redisPrefix, error);
    if (!keys_) {
        error = "redis_prefix: " + error;
        return false;
    }
    if (!link_.Open(settings_.redis, error)) return false;
    // A setting of 0 or less means the machine's thread count, which the standard library may
    // report as 0; the clamp below covers that too. Thus 1 gives 2 links, 8 gives 8 and 40 gives
    // 16.
    const unsigned threads = settings_.threads > 0 ? static_cast<unsigned>(settings_.threads)
                                                   : std::thread::hardware_concurrency();
    sendLinks_.clear();
    for (unsigned i = 0; i < std::clamp(threads, 2u, 16u); ++i) {
        sendLinks_.push_back(std::make_unique<cluster::RedisLink>());
        if (!sendLinks_.back()->Open(settings_.redis, error)) return false;
    }
    // Set before the bus starts, since Arrived reads it on the bus's thread without a lock.
    mail_ = std::move(mail);
    presence_.emplace(
        link_, *keys_, instance_,
        cluster::PresenceOptions{std::chrono::milliseconds(settings_.instanceLeaseMs)});
    queue_.emplace(link_, *keys_, instance_);
    ownership_.emplace(
        link_, *keys_, instance_,
        cluster::MatchOwnershipOptions{std::chrono::milliseconds(settings_.matchLeaseMs),
                                       std::chrono::hours(1)});
    // Alive before anyone is queued: the queue drops the waiters of instances
    // whose heartbeat it cannot see.
    presence_->Heartbeat();
    // Reads the heartbeat back: an open connection alone does not show that Redis kept the key.
    if (!presence_->InstanceAlive(instance_)) {
        error = "Redis at " + settings_.redis + " did not keep this instance's presence";
        return false;
    }
    // Both are shared with the callback, which may still run after Start has given up waiting and
    // returned. The once_flag is needed because a second set_value on a promise throws.
    auto first = std::make_shared<std::promise<void>>();
    auto once = std::make_shared<std::once_flag>();
    bus_.emplace(link_, *keys_, instance_);
    const bool listening = bus_->Start(
        settings_.redis,
        [this](std::int64_t player, const std::string& text) { Arrived(player, text); },
        [first, once] { std::call_once(*once, [&] { first->set_value(); }); }, error);
    if (!listening) return false;
    if (first->get_future().wait_for(kSubscribeWait) != std::future_status::ready) {
        bus_->Stop();
        error = "no subscription on Redis at " + settings_.redis;
        return false;
    }
    // Started last, so the failure returns above leave no beat thread behind.
    beat_ = std::thread([this] { BeatLoop(); });
    engine::log::Info("cluster: instance " + instance_ + " on " + settings_.redis);
    return true;
}

void ClusterNode::Stop() {
    {
        // Set under the mutex; otherwise the beat thread could test the flag, miss the notify and
        // sleep a whole interval more.
        std::lock_guard lock(beatMutex_);
        stopping_ = true;
    }
    beatWake_.notify_all();
    // The beat ends before the bus does, as a beat listener still running may send through the
    // bus.
    if (beat_.joinable()) beat_.join();
    if (bus_) bus_->Stop();
}

void ClusterNode::BeatLoop() {
    std::unique_lock lock(beatMutex_);
    // wait_for returns false when the interval has passed, which means a beat is due, and true as
    // soon as stopping_ is set.
    while (!beatWake_.wait_for(lock, BeatInterval(), [this] { return stopping_; })) {
        // Unlocked during the beat, so that Stop can set its flag while Redis is slow; its join
        // then waits for this beat to finish.
        lock.unlock();
        Beat();
        lock.lock();
    }
}

// Finds the players lost to other instances even when the "x" message about them never arrived.
void ClusterNode::Beat() {
    for (const std::int64_t player : presence_->Heartbeat()) {
        engine::log::Info("cluster: player " + std::to_string(player) +
                          " signed in on another instance");
        hub_.Displace(player);
    }
    for (const auto& listener : beatListeners_) listener();
}

void ClusterNode::Arrived(std::int64_t player, const std::string& text) {
    const std::optional<Json> message = engine::json::ParseQuietly(text).value;
    if (!message || !message->is_object()) {
        engine::log::Warning("cluster: a bus message of " + std::to_string(text.size()) +
                             " bytes that is no JSON object was dropped");
        return;
    }
    // A message without "k" yields "" here and ends in the last branch, dropped with a warning.
    const std::string kind = Text(*message, "k");
    if (kind == "d") {
        auto envelope = message->find("e");
        if (envelope != message->end() && envelope->is_object())
            hub_.SendToPlayerHere(player, *envelope);
    } else if (kind == "x") {
        hub_.Displace(player);
    } else if (kind == "m") {
        auto data = message->find("d");
        // Either callback may be unset. Data that is absent or no object is passed as {}, so the
        // callback can rely on an object.
        if (mail_.request)
            mail_.request(player, Text(*message, "c"),
                          data != message->end() && data->is_object() ? *data : Json::object());
    } else if (kind == "o") {
        if (mail_.moved) mail_.moved(player, Text(*message, "m"), Text(*message, "o"));
    } else {
        engine::log::Warning("cluster: a bus message of an unknown kind was dropped");
    }
}

// A thread's id hashes to the same index each time, so its messages stay on one connection. Two
// threads may share a link.
cluster::RedisLink& ClusterNode::SendLink() {
    const size_t index = std::hash<std::thread::id>{}(std::this_thread::get_id());
    return *sendLinks_[index % sendLinks_.size()];
}

bool ClusterNode::SendRequest(std::string_view owner, std::int64_t player, std::string_view code,
                              const Json& data) {
    const Json message = {{"k", "m"}, {"c", std::string(code)}, {"d", data}};
    const cluster::RedisReply reply =
        SendLink().Command({"PUBLISH", keys_->InstanceChannel(owner),
                            cluster::InstanceBus::Frame(player, message.dump())});
    // PUBLISH answers the number of subscribers reached, so true means that the instance was
    // listening, not that the match has acted on the request.
    return reply.kind == cluster::RedisReply::Kind::Integer && reply.integer > 0;
}

void ClusterNode::TellMoved(std::int64_t player, std::string_view match) {
    const std::optional<std::string> holder = presence_->Holder(player);
    if (!holder || holder->empty() || *holder == instance_) return;
    // "o" carries this instance's id, the owner to which the player's instance can then send
    // requests.
    const Json message = {{"k", "o"}, {"m", std::string(match)}, {"o", instance_}};
    bus_->Send(*holder, player, message.dump());
}

bool ClusterNode::Listening(std::string_view instance) {
    const cluster::RedisReply reply =
        link_.Command({"PUBSUB", "NUMSUB", keys_->InstanceChannel(instance)});
    // For one channel the answer is a pair, the channel's name and its subscriber count, hence two
    // elements and index 1.
    return reply.kind == cluster::RedisReply::Kind::Array && reply.elements.size() == 2 &&
           reply.elements[1].integer > 0;
}

bool ClusterNode::Reachable(std::int64_t player) {
    const std::optional<std::string> holder = presence_->Holder(player);
    if (!holder || holder->empty()) return false;
    if (*holder == instance_) return !hub_.SessionOf(player).empty();
    return Listening(*holder);
}

void ClusterNode::SetPlayerMatch(std::int64_t player, std::string_view match) {
    // 3600000 ms is the same hour that Start gives to ownership_; change both together. Each call
    // starts the hour anew.
    link_.Command({"SET", keys_->PlayerMatch(player), match, "PX", "3600000"});
}

std::optional<std::string> ClusterNode::PlayerMatch(std::int64_t player) {
    const cluster::RedisReply reply = link_.Command({"GET", keys_->PlayerMatch(player)});
    // A missing key and a failed command both end here, and the caller cannot tell them apart.
    if (reply.kind != cluster::RedisReply::Kind::Text) return std::nullopt;
    return reply.text;
}

void ClusterNode::Claimed(std::int64_t player) {
    const std::optional<std::string> before = presence_->Claim(player);
    // Only a different previous holder is told; signing in again on this instance must not
    // displace the player.
    if (!before || before->empty() || *before == instance_) return;
    bus_->Send(*before, player, Json({{"k", "x"}}).dump());
}

void ClusterNode::Released(std::int64_t player) {
    presence_->Release(player);
}

bool ClusterNode::Deliver(std::int64_t player, const Json& envelope) {
    const Json message = {{"k", "d"}, {"e", envelope}};
    // The script appends the holder's id to the channel beginning passed here, so InstanceChannel
    // must keep the id at the very end. Its -1 (no holder) and 0 (nobody listening) both become
    // false.
    const cluster::RedisReply reply = cluster::RunScript(
        SendLink(), kDeliver, {keys_->Player(player)},
        {keys_->InstanceChannel(""), cluster::InstanceBus::Frame(player, message.dump())});
    return reply.kind == cluster::RedisReply::Kind::Integer && reply.integer > 0;
}

}  // namespace server
