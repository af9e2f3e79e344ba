#pragma once
// A small socket.io client for tests: Boost.Beast WebSocket (plain or TLS with
// the development CA) plus the client protocol. Every wait is bounded: an
// operation that does not finish in time fails the call instead of hanging.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "protocol/ClientProtocol.h"

namespace testing_support {

struct HttpAnswer {
    int status = 0;
    std::string body;
    std::string error;
};

// GET over HTTP (caFile empty) or HTTPS verified against caFile.
HttpAnswer HttpGet(int port, const std::string& target, const std::string& caFile = "",
                   const std::string& host = "localhost");
// The same with any method and a body (sent as JSON when not empty), and an
// "Authorization" header when `authorization` is not empty.
HttpAnswer HttpSend(int port, const std::string& method, const std::string& target,
                    const std::string& body, const std::string& caFile = "",
                    const std::string& host = "localhost", const std::string& authorization = "");

class WireClient {
  public:
    struct Options {
        std::string caFile;  // empty: plain WebSocket
        std::string host = "localhost";
        bool answerPings = true;
        std::string path = "/socket.io/?EIO=4&transport=websocket";
        // SO_RCVBUF set before connecting (0: the system's). A tiny one with no
        // reading makes a client that the server sees as reading too slowly.
        int receiveBuffer = 0;
        // False: Connect stops after the server's handshake, before the join.
        bool join = true;
    };

    WireClient(int port, Options options);
    explicit WireClient(int port) : WireClient(port, Options{}) {}
    ~WireClient();

    // TCP, TLS, the WebSocket handshake and the namespace join.
    bool Connect(std::string* error = nullptr);
    bool Emit(std::string_view name, const engine::Json& argument);
    bool SendRaw(const std::string& frame, bool binary = false);
    // The next socket.io event, answering pings on the way; nullopt on close or time-out.
    std::optional<protocol::ReceivedEvent> NextEvent(
        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads until the server ends the connection; false when it is still open after the timeout.
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads (answering pings) until `count` pings were answered.
    bool AnswerPings(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // The next raw frame, with no protocol handling; nullopt on close or time-out.
    std::optional<std::string> NextFrame(std::chrono::milliseconds timeout) {
        return ReadFrame(timeout);
    }

    int pingsAnswered() const { return pings_; }
    bool closed() const { return closed_; }
    const std::string& lastFrame() const { return lastFrame_; }
    const protocol::ClientProtocol& protocol() const { return protocol_; }

  private:
    struct Impl;
    // One frame; nullopt on close or time-out.
    std::optional<std::string> ReadFrame(std::chrono::milliseconds timeout);
    bool Flush(protocol::ProtocolOutput& out);

    int port_;
    Options options_;
    std::unique_ptr<Impl> impl_;
    protocol::ClientProtocol protocol_;
    int pings_ = 0;
    bool closed_ = false;
    std::string lastFrame_;
};

}  // namespace testing_support
