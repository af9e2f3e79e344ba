/*
 * Builds the TLS context for client connections: protocol limits, system roots, an optional extra
 * CA file, then peer verification. A certificate source that fails to load is logged and the build
 * goes on, so the caller gets a context either way.
 */
#include "net/ClientTls.h"

#include "engine/Log.h"

namespace net {

std::unique_ptr<boost::asio::ssl::context> MakeClientTls(const std::string& extraCaFile) {
    namespace ssl = boost::asio::ssl;
    auto tls = std::make_unique<ssl::context>(ssl::context::tls_client);
    boost::system::error_code ec;
    tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                         ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1,
                     ec);
    tls->set_default_verify_paths(ec);
    if (ec)
        engine::log::Warning("socket: the system's trusted certificates could not be loaded: " +
                             ec.message());
    if (!extraCaFile.empty()) {
        // Adds to the roots loaded above and does not replace them.
        tls->load_verify_file(extraCaFile, ec);
        if (ec) {
            engine::log::Error("socket: cannot read the extra CA file \"" + extraCaFile +
                               "\": " + ec.message());
        } else {
            engine::log::Info("socket: trusting the extra CA file \"" + extraCaFile + "\"");
        }
    }
    // Without this mode an OpenSSL client completes the handshake even when the server's
    // certificate fails verification.
    tls->set_verify_mode(ssl::verify_peer, ec);
    return tls;
}

}  // namespace net
