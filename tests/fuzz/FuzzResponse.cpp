// The client's receiving side, from a text frame to OnSocketResponse.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "engine/Runtime.h"
#include "net/SocketHandler.h"
#include "protocol/AesCipher.h"
#include "protocol/ClientProtocol.h"

namespace fuzzing {
namespace {

// What the socket.io client's main-thread side does with the events its network
// thread queues: "open" and "close" move its phase, then the event's handler runs.
// Emitted events are only counted.
class ReplayTransport : public net::SocketTransport {
  public:
    void SetAddress(std::string) override {}
    void SetUpWS() override {}
    void Connect() override { ++connects; }
    void Close() override {}
    void On(const std::string& event, Handler handler) override {
        handlers[event] = std::move(handler);
    }
    void Emit(const std::string&, const engine::Json&) override { ++emitted; }
    std::string Sid() const override { return "fuzz"; }
    void ClearSid() override {}

    void Deliver(const std::string& event, const engine::Json& argument) {
        if (event == "open") {
            open = true;
            ++opens;
        }
        if (event == "close") open = false;
        auto found = handlers.find(event);
        if (found == handlers.end()) return;
        Handler handler = found->second;
        handler(argument);
    }

    std::map<std::string, Handler> handlers;
    bool open = false;
    int opens = 0;
    int connects = 0;
    int emitted = 0;
};

// A joined client protocol, as after the server's handshake and "40{sid}".
void Join(protocol::ClientProtocol& client, protocol::TimePoint now) {
    protocol::ProtocolOutput out;
    client.Begin(now);
    client.OnFrame(
        R"(0{"sid":"e","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})",
        now, out);
    client.OnFrame(R"(40{"sid":"s"})", now, out);
}

}  // namespace

Outcome FuzzResponse(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    SocketHandler::ENCKEY = kKey;
    SocketHandler::ENCIV = kIv;

    engine::Runtime runtime;
    auto owned = std::make_unique<ReplayTransport>();
    ReplayTransport& transport = *owned;
    SocketHandler handler(std::move(owned));
    engine::Object listener;
    std::vector<engine::Json> responses;
    SocketHandler::OnSocketResponse.Subscribe(
        listener, [&](const engine::Json& envelope) { responses.push_back(envelope); });
    handler.Init();

    protocol::TimePoint now{};
    protocol::ClientProtocol client({}, nullptr);
    Join(client, now);
    if (!client.joined()) return {false, false};
    transport.Deliver("open", engine::Json());

    // Only the transport ends a connection: nothing the server sends on an open
    // one makes the session believe it closed, failed or has to reconnect.
    bool closedByProtocol = false;
    auto receive = [&](std::string_view frame) {
        protocol::ProtocolOutput out;
        client.OnFrame(frame, now, out);
        for (const protocol::ReceivedEvent& event : out.events)
            transport.Deliver(event.name, event.argument);
        closedByProtocol = closedByProtocol || out.close;
        if (!closedByProtocol) {
            outcome.held = outcome.held && transport.open && transport.opens == 1 &&
                           transport.connects == 0 &&
                           (handler.socketState == SocketState::Open ||
                            handler.socketState == SocketState::Running);
        }
        return out.events.size();
    };

    // 1. The bytes as a frame from the server.
    size_t events = receive(Text(data, size));
    outcome.held = outcome.held && responses.size() <= events;

    // 2. The bytes as the text inside a well-formed "res" from the server.
    size_t before = responses.size();
    protocol::CipherResult sealed = protocol::AesCipher::AESEncrypt(Text(data, size), kKey, kIv);
    if (sealed.ok() && !closedByProtocol) {
        engine::Json frame = engine::Json::array({"res", {{"data", sealed.text}}});
        outcome.held = outcome.held && receive("42" + engine::json::Print(frame)) == 1;
        outcome.accepted = responses.size() == before + 1;
    }
    outcome.held = outcome.held && responses.size() <= before + 1;
    runtime.Frame(0.02f);

    // Whatever arrives, what was raised prints to JSON that reads back the same.
    for (const engine::Json& envelope : responses) {
        auto again = engine::json::ParseQuietly(engine::json::Print(envelope)).value;
        outcome.held = outcome.held && again && *again == envelope;
    }
    return outcome;
}

}  // namespace fuzzing
