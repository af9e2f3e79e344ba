#pragma once
// The client's TLS settings for wss: the system's trusted roots, plus one extra
// CA file when a setting names it (the development server's own CA). The peer's
// certificate is always verified; TLS 1.2 is the oldest version accepted.

#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <string>

namespace net {

// Never null. An extra CA file that cannot be read is reported in the log and
// left out, so only the system roots are trusted.
std::unique_ptr<boost::asio::ssl::context> MakeClientTls(const std::string& extraCaFile);

}  // namespace net
