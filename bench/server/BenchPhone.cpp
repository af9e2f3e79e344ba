/*
 * Runs one websocket conversation as a series of blocking steps. Read takes a single frame, passes
 * it to protocol_ and lets Flush write whatever replies that produced; Connect and Await are loops
 * around Read. Connect has to succeed before Send or Await can do anything useful. Await leaves
 * unclaimed envelopes in pending_, which carries them over to the next call. SignUpGuest strings
 * the three together.
 */
#include "BenchPhone.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

namespace bench {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using engine::Json;

BenchPhone::BenchPhone(net::io_context& io, const protocol::EnvelopeCodec& codec)
    : ws_(io), codec_(codec) {}

bool BenchPhone::Connect(int port) {
    beast::error_code ec;
    tcp::endpoint at(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    ws_.next_layer().connect(at, ec);
    if (ec) return false;
    // Small frames leave at once instead of waiting to be merged, which would distort timings; a
    // refused option does not stop the connection.
    ws_.next_layer().set_option(tcp::no_delay(true), ec);
    ws_.handshake("127.0.0.1:" + std::to_string(port), "/socket.io/?EIO=4&transport=websocket", ec);
    if (ec) return false;
    ws_.text(true);
    protocol_.Begin(protocol::Clock::now());
    // The handshake only opens the websocket; the join arrives in later frames, so frames are read
    // until the protocol reports it.
    while (!protocol_.joined()) {
        protocol::ProtocolOutput out;
        if (!Read(out) || out.close) return false;
    }
    return true;
}

bool BenchPhone::Send(std::string_view code, const Json& data) {
    // The chain stops at the first failure, so nothing is written unless both sealing and Emit
    // succeed. True means the frames were written, not that an answer came.
    std::optional<Json> sealed = codec_.Seal(protocol::MakeEnvelope(code, data));
    protocol::ProtocolOutput out;
    return sealed && protocol_.Emit("req", *sealed, out) && Flush(out);
}

std::optional<Json> BenchPhone::Await(std::string_view code) {
    for (;;) {
        // Kept envelopes go first: reading while the wanted one is already here could block for
        // good. Those passed over are dropped, so awaiting B after A and B arrived loses A.
        while (!pending_.empty()) {
            Json envelope = std::move(pending_.front());
            pending_.pop_front();
            std::string got = envelope.value("en", "");
            // Tested before "ERROR", so a caller can await "ERROR" itself.
            if (got == code) return envelope;
            if (got == "ERROR") return std::nullopt;
        }
        protocol::ProtocolOutput out;
        if (!Read(out) || out.close) return std::nullopt;
        for (const auto& event : out.events) {
            if (event.name != "res") continue;
            std::optional<Json> envelope = codec_.Open(event.argument);
            if (!envelope) return std::nullopt;
            ++received_;
            pending_.push_back(std::move(*envelope));
        }
    }
}

void BenchPhone::Close() {
    beast::error_code ec;
    ws_.close(websocket::close_code::normal, ec);
}

bool BenchPhone::Read(protocol::ProtocolOutput& out) {
    beast::error_code ec;
    // A websocket read appends to the buffer, so the last frame must go first.
    buffer_.clear();
    ws_.read(buffer_, ec);
    if (ec) return false;
    protocol_.OnFrame(beast::buffers_to_string(buffer_.data()), protocol::Clock::now(), out);
    // Replies go out before the caller looks at out.close.
    return Flush(out);
}

bool BenchPhone::Flush(protocol::ProtocolOutput& out) {
    for (const auto& frame : out.frames) {
        beast::error_code ec;
        ws_.write(net::buffer(frame), ec);
        if (ec) return false;
    }
    out.frames.clear();
    return true;
}

std::string DataText(const Json& envelope, std::string_view name) {
    auto data = envelope.find("data");
    // A "data" that is null or a number reads like a missing one.
    if (data == envelope.end() || !data->is_object()) return "";
    auto field = data->find(name);
    return field != data->end() && field->is_string() ? field->get<std::string>() : "";
}

std::optional<Json> SignUpGuest(BenchPhone& phone, int port, int number) {
    if (!phone.Connect(port) ||
        !phone.Send("GuestSignup", {{"ult", "guest"},
                                    {"det", "android"},
                                    {"sno", "bench-" + std::to_string(number)},
                                    {"dids", ""},
                                    {"os", ""},
                                    {"ver", 1.0f},
                                    {"speed", 1.0f},
                                    {"dc", ""}}))
        return std::nullopt;
    std::optional<Json> profile = phone.Await("user_data");
    if (!profile) return std::nullopt;
    auto data = profile->find("data");
    if (data == profile->end() || !data->is_object()) return std::nullopt;
    return *data;
}

}  // namespace bench
