#pragma once
// The bodies of the fuzz targets, shared by the libFuzzer programs and the
// corpus replay test. Each decodes outside input the way the game or the server
// does and checks what must always hold; it returns false when something that
// must hold does not (the fuzz programs then abort), and it must never crash.

#include <cstddef>
#include <cstdint>

namespace fuzzing {

struct Outcome {
    bool held = true;       // every invariant held
    bool accepted = false;  // the input was decoded as valid
};

// A "req"/"res" argument's Base64 text through Base64, AES and JSON.
Outcome FuzzEnvelope(const std::uint8_t* data, size_t size);
// One WebSocket text frame through the frame decoder and both protocol sides.
Outcome FuzzFrame(const std::uint8_t* data, size_t size);
// An HTTP request target through the server's web routes.
Outcome FuzzWebTarget(const std::uint8_t* data, size_t size);
// The client's receiving side: the bytes as a text frame from the server and,
// sealed into a "res", as a response envelope, through the socket.io client's
// protocol into the real SocketHandler on a fake transport and a manual clock.
Outcome FuzzResponse(const std::uint8_t* data, size_t size);
// A downloaded picture through the PNG decoder and its inflate: as sent, with
// its chunk checksums made right, and as raw scanlines in a well-formed file.
Outcome FuzzPng(const std::uint8_t* data, size_t size);
// A game server address ("wss://host:port/path?query").
Outcome FuzzAddress(const std::uint8_t* data, size_t size);
// Raw bytes on the server's port before the upgrade: Beast's request parser with
// the server's limits, then the web routes or the upgrade check and handshake.
Outcome FuzzHttp(const std::uint8_t* data, size_t size);
// A layout file through the layout reader.
Outcome FuzzLayout(const std::uint8_t* data, size_t size);
// The preferences file's bytes through the desktop preference store.
Outcome FuzzPreferences(const std::uint8_t* data, size_t size);
// A settings file through the game's deployment settings and the server's settings.
Outcome FuzzSettings(const std::uint8_t* data, size_t size);
// An automation script through the script parser.
Outcome FuzzScript(const std::uint8_t* data, size_t size);

}  // namespace fuzzing
