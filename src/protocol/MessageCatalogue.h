#pragma once
// Every event code of the game in both directions, in one table that the client's
// dispatcher and the server's router are both driven by, so they cannot drift.
// A code is looked up together with its direction: "CLR" exists both ways.

#include <optional>
#include <span>
#include <string_view>

namespace protocol {

// The socket.io events of the game's connection.
namespace events {
inline constexpr std::string_view kReq = "req";    // client -> server, encrypted envelope
inline constexpr std::string_view kRes = "res";    // server -> client, encrypted envelope
inline constexpr std::string_view kChat = "chat";  // client -> server, plain envelope
inline constexpr std::string_view kPing = "ping";  // client -> server, null argument
inline constexpr std::string_view kPong = "pong";  // server -> client, argument ignored
}  // namespace events

enum class Direction { ToServer, ToClient };

// Which event carries a client request.
enum class Carrier { Req, Chat };

// Where the client routes a server message: in any scene, only in the lobby
// ("Menu"), only in the match ("TableTennis"), by scene inside the handler
// (Mixed), or recognised and ignored.
enum class Scenes { Any, Lobby, Match, Mixed, Ignored };

// The feature that owns a code's payload on both sides.
enum class Feature {
    Session,
    Login,
    Config,
    Timers,
    Dispatcher,
    InMatch,
    Matchmaking,
    Bet,
    Result,
    Rematch,
    Tournament,
    Dashboard,
    Header,
    Store,
    Customisation,
    Profile,
    Buddies,
    Chat,
    Inbox,
    Leaderboard,
    Settings,
};

struct MessageEntry {
    std::string_view code;
    Direction direction;
    Feature owner;
    Scenes scenes;     // server -> client only; Any for requests
    Carrier carrier;   // client -> server only; Req for server messages
    bool beforeLogin;  // client -> server: the server takes it from a session with no player
};

// The whole catalogue, server messages first, each direction in a fixed order.
std::span<const MessageEntry> MessageCatalogue();

const MessageEntry* FindMessage(std::string_view code, Direction direction);

std::string_view FeatureName(Feature feature);

// The server's answer to a request it cannot handle.
inline constexpr std::string_view kErrorCode = "ERROR";

}  // namespace protocol
