/*
 * Matches each envelope to the message catalogue and runs the feature code registered for its
 * event code. Register and Watch fill the two tables, then Dispatch reads the code, goes through
 * its refusals in a fixed order, and runs the one handler followed by the watchers. Join and login
 * handlers take a separate path through RunAll and see no envelope. Over chat the router itself
 * sends no error reply; it can only log.
 */
#include "server/RequestRouter.h"

#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "protocol/LogForm.h"

namespace server {

void RequestContext::LogRefusal(std::string line) {
    engine::log::Info(line);
}

namespace {

bool IsRequest(std::string_view code) {
    if (protocol::FindMessage(code, protocol::Direction::ToServer)) return true;
    engine::log::Error("router: \"" + std::string(code) + "\" is not a request of the catalogue");
    return false;
}

}  // namespace

bool RequestRouter::Register(std::string_view code, Handler handler) {
    if (!IsRequest(code)) return false;
    // A second Register for the same code replaces the first handler, while Watch keeps each
    // watcher it is given.
    handlers_[std::string(code)] = std::move(handler);
    return true;
}

bool RequestRouter::Watch(std::string_view code, Handler watcher) {
    if (!IsRequest(code)) return false;
    watchers_[std::string(code)].push_back(std::move(watcher));
    return true;
}

void RequestRouter::RunAll(const std::vector<SessionHandler>& handlers, RequestContext& context,
                           std::string_view what) {
    for (const SessionHandler& handler : handlers) {
        // The try sits inside the loop, so one handler that throws does not keep the later ones
        // from running.
        try {
            handler(context);
        } catch (const std::exception& e) {
            engine::log::Error("session " + context.SessionId() + ": a " + std::string(what) +
                               " handler failed: " + e.what());
        }
    }
}

bool RequestRouter::Has(std::string_view code) const {
    return handlers_.find(code) != handlers_.end();
}

engine::Json RequestRouter::ErrorEnvelope(std::string_view code, std::string_view message) {
    return protocol::MakeEnvelope(protocol::kErrorCode, {{"code", protocol::ShortCode(code)},
                                                         {"message", std::string(message)}});
}

void RequestRouter::Dispatch(RequestContext& context, const engine::Json& envelope,
                             protocol::Carrier via) const {
    bool chat = via == protocol::Carrier::Chat;
    auto refuse = [&](std::string_view code, std::string_view message) {
        if (logRefusals_)
            context.LogRefusal("session " + context.SessionId() + ": \"" +
                               protocol::ShortCode(code) + "\" refused (" + std::string(message) +
                               ")");
        if (!chat) context.Reply(ErrorEnvelope(code, message));
    };
    std::optional<std::string> code = protocol::EventCode(envelope);
    if (!code) return refuse("", "no event code");
    const protocol::MessageEntry* entry =
        protocol::FindMessage(*code, protocol::Direction::ToServer);
    // A known code that came by the wrong carrier is answered just like an unknown one.
    if (!entry || entry->carrier != via) return refuse(*code, "unknown event code");
    auto handler = handlers_.find(*code);
    if (handler == handlers_.end())
        return refuse(*code, chat ? "not handled" : "unknown event code");
    if (!entry->beforeLogin && !context.PlayerId()) return refuse(*code, "login required");
    // Asked last, so the gate only sees codes that have a handler and whose login rule is met.
    if (gate_) {
        if (std::optional<std::string> refusal = gate_(*code)) return refuse(*code, *refusal);
    }
    // Handler and watchers share this try: a throw from the handler skips the watchers, and a
    // throw from a watcher skips those after it.
    try {
        handler->second(context, envelope);
        if (auto watchers = watchers_.find(*code); watchers != watchers_.end())
            for (const Handler& watcher : watchers->second) watcher(context, envelope);
    } catch (const std::exception& e) {
        engine::log::Error("session " + context.SessionId() + ": handler of \"" + *code +
                           "\" failed: " + e.what());
        if (!chat) context.Reply(ErrorEnvelope(*code, "server error"));
    }
}

}  // namespace server
