#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "engine/Log.h"
#include "server/DevCertificates.h"

namespace {

using testing_support::TempDir;

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

X509* LoadCert(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return cert;
}

// Verifies the server certificate against the CA as a client would, for `host`.
bool Verifies(const server::CertificatePaths& paths, const std::string& host) {
    X509* ca = LoadCert(paths.caCertificate);
    X509* cert = LoadCert(paths.certificate);
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, ca);
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509_STORE_CTX_init(ctx, store, cert, nullptr);
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    if (host.find_first_not_of("0123456789.:") == std::string::npos)
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    else
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    bool ok = X509_verify_cert(ctx) == 1;
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    X509_free(cert);
    X509_free(ca);
    return ok;
}

TEST(DevCertificates, MakesACaAndAServerCertificateThatVerify) {
    TempDir dir("certs");
    engine::log::Capture capture;
    auto paths = server::DevCertificates::Ensure(dir / "data", {"game.test"});
    ASSERT_TRUE(paths);
    for (const char* host : {"localhost", "127.0.0.1", "::1", "game.test"})
        EXPECT_TRUE(Verifies(*paths, host)) << host;
    EXPECT_FALSE(Verifies(*paths, "elsewhere.test"));
    struct stat info {};
    ASSERT_EQ(::stat(paths->key.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(paths->caKey.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(DevCertificates, ReusesWhatIsThereAndRemakesWhatIsMissing) {
    TempDir dir("certs");
    engine::log::Capture capture;
    auto first = server::DevCertificates::Ensure(dir / "data", {});
    ASSERT_TRUE(first);
    std::string ca = Read(first->caCertificate), cert = Read(first->certificate);
    auto second = server::DevCertificates::Ensure(dir / "data", {});
    EXPECT_EQ(Read(second->caCertificate), ca);
    EXPECT_EQ(Read(second->certificate), cert);

    // A new host name needs a new server certificate from the same CA.
    auto third = server::DevCertificates::Ensure(dir / "data", {"new.test"});
    EXPECT_EQ(Read(third->caCertificate), ca);
    EXPECT_NE(Read(third->certificate), cert);
    EXPECT_TRUE(Verifies(*third, "new.test"));

    // A damaged server certificate is replaced.
    std::ofstream(third->certificate) << "garbage";
    auto fourth = server::DevCertificates::Ensure(dir / "data", {"new.test"});
    EXPECT_TRUE(Verifies(*fourth, "new.test"));
    EXPECT_EQ(Read(fourth->caCertificate), ca);
}

TEST(DevCertificates, FailsCleanlyWhenTheFolderCannotBeMade) {
    TempDir dir("certs");
    std::ofstream(dir / "file") << "x";
    engine::log::Capture capture;
    EXPECT_FALSE(server::DevCertificates::Ensure(dir / "file/sub", {}));
    EXPECT_TRUE(capture.Contains("certificates:"));
}

}  // namespace
