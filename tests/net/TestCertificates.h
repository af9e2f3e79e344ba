#pragma once
// A throw-away certificate authority and a server certificate for 127.0.0.1 and
// localhost, made in memory for the socket tests.

#include <string>

namespace nettest {

struct TestCertificates {
    std::string caPem;
    std::string serverCertPem;
    std::string serverKeyPem;
};

// `serverNames` is an OpenSSL subjectAltName list, e.g. "IP:127.0.0.1,DNS:localhost".
TestCertificates MakeTestCertificates(
    const std::string& serverNames = "IP:127.0.0.1,DNS:localhost");

// Writes `text` to a fresh file under the test temp folder and returns its path.
std::string WriteTempFile(const std::string& name, const std::string& text);

}  // namespace nettest
