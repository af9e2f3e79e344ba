/*
 * Splits a text frame into type and payload, joins them again, and turns the open handshake into
 * JSON and back. The enumerators of EngineType are the wire characters themselves, so a cast
 * replaces a lookup table in both directions.
 */
#include "protocol/EnginePacket.h"

#include "engine/Json.h"

namespace protocol {

std::optional<EnginePacket> DecodeEnginePacket(std::string_view frame) {
    if (frame.empty()) return std::nullopt;
    char type = frame.front();
    // The seven types are contiguous, so this range test makes the cast below valid. "2probe"
    // gives Ping with payload "probe", a view that lives only as long as the frame's text.
    if (type < '0' || type > '6') return std::nullopt;
    return EnginePacket{static_cast<EngineType>(type), frame.substr(1)};
}

std::string EncodeEnginePacket(EngineType type, std::string_view payload) {
    std::string out;
    out.reserve(payload.size() + 1);
    out += static_cast<char>(type);
    out.append(payload);
    return out;
}

std::string EncodeOpenPayload(const OpenHandshake& handshake) {
    engine::Json open = engine::Json::object();
    open["sid"] = handshake.sid;
    open["upgrades"] = handshake.upgrades;
    open["pingInterval"] = handshake.pingInterval;
    open["pingTimeout"] = handshake.pingTimeout;
    open["maxPayload"] = handshake.maxPayload;
    return engine::json::Print(open);
}

std::optional<OpenHandshake> ParseOpenPayload(std::string_view payload) {
    engine::json::ParseResult parsed = engine::json::ParseQuietly(payload);
    if (!parsed.value || !parsed.value->is_object()) return std::nullopt;
    const engine::Json& open = *parsed.value;
    // Refuses a missing field, a quoted number, zero and negatives. ClientProtocol relies on this
    // when it casts maxPayload to an unsigned size.
    auto integer = [&](const char* key, std::int64_t& out) {
        auto it = open.find(key);
        if (it == open.end() || !it->is_number_integer()) return false;
        out = it->get<std::int64_t>();
        return out > 0;
    };
    OpenHandshake handshake;
    auto sid = open.find("sid");
    if (sid == open.end() || !sid->is_string() || sid->get<std::string>().empty())
        return std::nullopt;
    handshake.sid = sid->get<std::string>();
    if (!integer("pingInterval", handshake.pingInterval) ||
        !integer("pingTimeout", handshake.pingTimeout) ||
        !integer("maxPayload", handshake.maxPayload))
        return std::nullopt;
    // Unlike the other fields, upgrades may be absent and then stays empty; one element that is
    // not a string refuses the whole handshake.
    if (auto upgrades = open.find("upgrades"); upgrades != open.end()) {
        if (!upgrades->is_array()) return std::nullopt;
        for (const auto& u : *upgrades) {
            if (!u.is_string()) return std::nullopt;
            handshake.upgrades.push_back(u.get<std::string>());
        }
    }
    return handshake;
}

}  // namespace protocol
