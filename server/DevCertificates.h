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
//
// The CA is never replaced behind the clients' backs: when both CA files are
// missing a new CA is made, but a damaged CA file, one of the pair without the
// other, or a certificate that does not belong to the key stops Ensure with a
// line naming the file. Every file is written whole to a temporary name in the
// same folder and renamed into place; keys are owner only from their creation.
// The folder is made (or tightened to) owner only.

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
    // Creates what is missing; nullopt (with a log line) when it cannot. When
    // the CA files are there but unusable, *refusal (if given) is set to the
    // reason, naming the file: a fault of the deployment to be fixed by hand,
    // not a passing failure.
    static std::optional<CertificatePaths> Ensure(const std::string& dataDir,
                                                  const std::vector<std::string>& hostNames,
                                                  std::string* refusal = nullptr);
};

}  // namespace server
