#pragma once
// One blocking socket.io client of a server bench: it connects on loopback,
// joins, sends sealed "req" envelopes and reads the "res" envelopes back,
// answering the server's pings as it reads. Its reads have no time limit of
// their own: a bench ends a stuck run with its Watchdog.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "protocol/ClientProtocol.h"
#include "protocol/Envelope.h"

namespace bench {

class BenchPhone {
  public:
    // `codec` seals and opens every envelope; it must outlive the phone.
    BenchPhone(boost::asio::io_context& io, const protocol::EnvelopeCodec& codec);

    // Connects to 127.0.0.1:port and waits for the namespace join.
    bool Connect(int port);
    bool Send(std::string_view code, const engine::Json& data);
    // The next envelope with `code`; those read before it are only counted.
    // nullopt on a close, an envelope that cannot be opened, or an "ERROR".
    std::optional<engine::Json> Await(std::string_view code);
    void Close();

    // The envelopes read so far, awaited or not.
    std::uint64_t received() const { return received_; }

  private:
    // One frame through the protocol; what it answers (pongs) is sent at once.
    bool Read(protocol::ProtocolOutput& out);
    bool Flush(protocol::ProtocolOutput& out);

    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
    const protocol::EnvelopeCodec& codec_;
    protocol::ClientProtocol protocol_;
    boost::beast::flat_buffer buffer_;
    // Envelopes read in the same frames as an awaited one, kept for the next Await.
    std::deque<engine::Json> pending_;
    std::uint64_t received_ = 0;
};

// The text field `name` of an envelope's "data"; "" when there is none.
std::string DataText(const engine::Json& envelope, std::string_view name);

// Signs up a new guest on a fresh connection ("GuestSignup", its device number
// "bench-<number>"): the data of the "user_data" answer (with "id" and
// "secret"), nullopt when the server did not give one. The phone stays open.
std::optional<engine::Json> SignUpGuest(BenchPhone& phone, int port, int number);

}  // namespace bench
