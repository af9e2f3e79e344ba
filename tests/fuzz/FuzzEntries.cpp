#include "FuzzEntries.h"

#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "protocol/AesCipher.h"
#include "protocol/Base64.h"
#include "protocol/ClientProtocol.h"
#include "protocol/Envelope.h"
#include "protocol/Frame.h"
#include "protocol/ServerProtocol.h"
#include "protocol/Utf8.h"
#include "server/GameSession.h"
#include "server/WebRoutes.h"

namespace fuzzing {

Outcome FuzzEnvelope(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    std::string_view text = Text(data, size);
    // Base64 decoding is one-to-one: what decodes encodes back to the same text.
    if (auto bytes = protocol::DecodeBase64(text)) {
        outcome.held = outcome.held && protocol::EncodeBase64(*bytes) == text;
    }
    static const protocol::EnvelopeCodec codec(kKey, kIv);
    std::optional<engine::Json> envelope = codec.Open(engine::Json{{"data", std::string(text)}});
    if (envelope) {
        outcome.accepted = true;
        outcome.held = outcome.held && envelope->is_object();
        // What opens seals again and opens to the same envelope.
        if (auto sealed = codec.Seal(*envelope)) {
            auto again = codec.Open(*sealed);
            outcome.held = outcome.held && again && *again == *envelope;
        } else {
            outcome.held = false;
        }
    }
    // Decrypted text is always valid UTF-8.
    auto plain = protocol::AesCipher::AESDecrypt(text, kKey, kIv);
    if (plain.ok()) outcome.held = outcome.held && protocol::IsValidUtf8(plain.text);
    return outcome;
}

Outcome FuzzFrame(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    std::string_view frame = Text(data, size);
    protocol::FrameResult decoded = protocol::DecodeFrame(frame, 1000000);
    outcome.accepted = decoded.frame.has_value();
    outcome.held = decoded.frame.has_value() == decoded.error.empty();
    if (decoded.frame && decoded.frame->socket) {
        // A decoded packet encodes to a frame that decodes to the same packet.
        const protocol::SocketPacket& packet = *decoded.frame->socket;
        auto again = protocol::DecodeFrame("4" + protocol::EncodeSocketPacket(packet), 1000000);
        outcome.held =
            outcome.held && again.frame && again.frame->socket &&
            again.frame->socket->type == packet.type && again.frame->socket->nsp == packet.nsp &&
            again.frame->socket->ackId == packet.ackId && again.frame->socket->data == packet.data;
    }

    protocol::TimePoint now{};
    // The client side drops what it cannot read and stays joined.
    protocol::ClientProtocol client;
    protocol::ProtocolOutput out;
    client.Begin(now);
    client.OnFrame(
        R"(0{"sid":"e","upgrades":[],"pingInterval":100,"pingTimeout":100,"maxPayload":1000})", now,
        out);
    client.OnFrame(R"(40{"sid":"s"})", now, out);
    out.Clear();
    client.OnFrame(frame, now, out);
    if (!decoded.frame)
        outcome.held = outcome.held && client.joined() && out.frames.empty() && out.events.empty();

    // The server side, behind a whole game session: it answers or closes, never more.
    static const protocol::EnvelopeCodec codec(kKey, kIv);
    static const server::RequestRouter router;
    static server::SessionHub hub;
    server::GameSession session({codec, router, hub, {}, false}, "fuzz");
    protocol::ProtocolOutput fromServer;
    session.Start(now, fromServer);
    session.OnFrame("40", now, fromServer);
    fromServer.Clear();
    session.OnFrame(frame, now, fromServer);
    if (!decoded.frame)
        outcome.held = outcome.held && fromServer.close && fromServer.frames.empty();
    return outcome;
}

Outcome FuzzWebTarget(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    std::string target(Text(data, size));
    server::WebResponse answer = Routes().Answer({"GET", target});
    outcome.accepted = answer.status == 200;
    outcome.held = answer.status >= 200 && answer.status < 600;
    // A picture is only ever served from the images folder.
    server::ParsedTarget parsed = server::ParseTarget(target);
    if (answer.status == 200 && parsed.path.rfind("/images/", 0) == 0)
        outcome.held = outcome.held && parsed.path.find("..") == std::string::npos;
    return outcome;
}

}  // namespace fuzzing
