#pragma once
// A socket.io client that only records what the session asks of it; the test
// fires the client's events by hand.

#include <map>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "net/SocketTransport.h"

namespace nettest {

class FakeTransport : public net::SocketTransport {
  public:
    struct Emitted {
        std::string event;
        engine::Json argument;
    };

    void SetAddress(std::string url) override { address = std::move(url); }
    void SetUpWS() override { ++setUps; }
    void Connect() override {
        ++connects;
        if (refuseConnections && engine::Runtime::Inst) {
            // Reported later, on the main thread, as the real client does.
            engine::Runtime::Inst->Post([this] {
                Fire("error", engine::Json("refused"));
                Fire("close", engine::Json("refused"));
            });
        }
    }
    void Close() override { ++closes; }
    void On(const std::string& event, Handler handler) override {
        handlers[event] = std::move(handler);
    }
    void Emit(const std::string& event, const engine::Json& argument) override {
        emitted.push_back({event, argument});
    }
    std::string Sid() const override { return sid; }
    void ClearSid() override {
        sid.clear();
        ++sidClears;
    }

    // Delivers one of the client's events to the session's handler, if any.
    void Fire(const std::string& event, const engine::Json& argument = engine::Json()) {
        auto found = handlers.find(event);
        if (found != handlers.end()) found->second(argument);
    }

    int Count(const std::string& event) const {
        int n = 0;
        for (const Emitted& e : emitted) n += e.event == event;
        return n;
    }

    std::string address;
    std::string sid = "sid-1";
    int setUps = 0;
    int connects = 0;
    int closes = 0;
    int sidClears = 0;
    bool refuseConnections = false;  // every Connect fails at once ("error", "close")
    std::map<std::string, Handler> handlers;
    std::vector<Emitted> emitted;
};

}  // namespace nettest
