#pragma once
// The development certificate authority and server certificate. On first start
// they are generated into the data folder (EC P-256 keys, SHA-256 signatures):
//   dev-ca.pem          the CA certificate: give it to clients as their extra CA file
//   dev-ca.key          the CA key (kept to sign a new server certificate)
//   server.pem          the server certificate, signed by the CA, with the names
//                       localhost, 127.0.0.1, ::1 and the configured host names
//   server.key          the server key
// Later starts reuse them; a server certificate that is missing, unreadable,
// expired or lacks a configured name is made again from the same CA.

#include <optional>
#include <string>
#include <vector>

namespace server {

struct CertificatePaths {
    std::string caCertificate;
    std::string caKey;
    std::string certificate;
    std::string key;
};

class DevCertificates {
  public:
    // Creates what is missing; nullopt (with a log line) when it cannot.
    static std::optional<CertificatePaths> Ensure(const std::string& dataDir,
                                                  const std::vector<std::string>& hostNames);
};

}  // namespace server
