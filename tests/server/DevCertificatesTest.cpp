/*
 * Checks the making of development certificates on real files in temporary folders. The tests call
 * Ensure, usually several times on one folder, and compare file contents, permissions and log
 * messages between the calls. Whether a certificate is good is decided by OpenSSL: Verifies checks
 * the server certificate against the CA for a given host, as a TLS client would.
 */
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "FileModes.h"
#include "TempDir.h"
#include "engine/Log.h"
#include "server/DevCertificates.h"

namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Null when the file cannot be opened or holds no readable PEM certificate. The caller owns the
// result and frees it with X509_free.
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
    // The store takes a reference of its own, so ca still has to be freed below.
    X509_STORE_add_cert(store, ca);
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509_STORE_CTX_init(ctx, store, cert, nullptr);
    // Borrowed from the context and freed with it.
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    if (host.find_first_not_of("0123456789.:") == std::string::npos)
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    else
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    // Only 1 means verified; 0 and negative values both count as failure.
    bool ok = X509_verify_cert(ctx) == 1;
    // The context refers to the store and the certificate, so it goes first.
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
    // Shows that the host really takes part in the check; without this the four successes above
    // could come from the chain alone.
    EXPECT_FALSE(Verifies(*paths, "elsewhere.test"));
    struct stat info {};
    ASSERT_EQ(::stat(paths->key.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(paths->caKey.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(DevCertificates, ReusesWhatIsThereAndRemakesWhatIsMissing) {
    TempDir dir("certs");
    engine::log::Capture capture;
    auto first = server::DevCertificates::Ensure(dir / "data", {});
    ASSERT_TRUE(first);
    // Contents are compared, since a remade certificate would differ in its bytes while keeping
    // its path.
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
    // Only the server certificate was damaged, so the CA that clients may already trust has to
    // stay the same.
    EXPECT_EQ(Read(fourth->caCertificate), ca);
}

// Every entry of a folder, hidden ones too, with its content.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // The map sorts by name, which makes two snapshots comparable whatever order the folder is
    // listed in.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = Read(entry.path().string());
    return files;
}

using testing_support::Mode;
using testing_support::Umask;

TEST(DevCertificates, WritesOnlyItsFilesKeysOwnerOnlyWhateverTheUmask) {
    TempDir dir("certs");
    Umask open(0);  // the most permissive: nothing may rely on the umask
    engine::log::Capture capture;
    const std::string data = dir / "data";
    // In alphabetical order, as Snapshot returns them, because the vectors are compared element by
    // element.
    const std::vector<std::string> names = {"dev-ca.key", "dev-ca.pem", "server.key", "server.pem"};
    // First start, then a new server certificate from the same CA.
    for (const char* host : {"first.test", "second.test"}) {
        auto paths = server::DevCertificates::Ensure(data, {host});
        ASSERT_TRUE(paths) << host;
        std::vector<std::string> present;
        for (const auto& [name, content] : Snapshot(data)) present.push_back(name);
        EXPECT_EQ(present, names) << host;  // no temporary file left behind
        // With a umask of 0 no permission bit is masked away, so these modes must come from the
        // code that makes the folder and the files.
        EXPECT_EQ(Mode(data), 0700u);
        EXPECT_EQ(Mode(paths->caKey), 0600u);
        EXPECT_EQ(Mode(paths->key), 0600u);
        EXPECT_EQ(Mode(paths->caCertificate), 0644u);
        EXPECT_EQ(Mode(paths->certificate), 0644u);
        EXPECT_TRUE(Verifies(*paths, host));
    }
}

TEST(DevCertificates, ADamagedCaStopsTheStartAndIsLeftAsItWas) {
    TempDir other("certs");
    engine::log::Capture quiet;
    auto foreign = server::DevCertificates::Ensure(other / "data", {});
    ASSERT_TRUE(foreign);
    // A well-formed key that does not belong to the other folders' certificates. The pair is then
    // refused for the mismatch, not because a file cannot be read.
    const std::string foreignKey = Read(foreign->caKey);

    struct Case {
        const char* what;
        std::function<void(const server::CertificatePaths&)> damage;
        bool namesKey;  // else the certificate is named
    };
    // When one file of the pair is absent, the refusal names the absent one: "key alone" expects
    // the certificate, "certificate alone" the key.
    const Case cases[] = {
        {"garbage key", [](auto& p) { std::ofstream(p.caKey) << "garbage"; }, true},
        {"empty key", [](auto& p) { std::ofstream(p.caKey, std::ios::trunc); }, true},
        {"key cut short",
         [](auto& p) {
             // Half of the text keeps the PEM header and loses the closing line.
             std::string key = Read(p.caKey);
             std::ofstream(p.caKey, std::ios::trunc) << key.substr(0, key.size() / 2);
         },
         true},
        {"garbage certificate", [](auto& p) { std::ofstream(p.caCertificate) << "garbage"; },
         false},
        {"key of another CA",
         [&](auto& p) { std::ofstream(p.caKey, std::ios::trunc) << foreignKey; }, false},
        {"key alone", [](auto& p) { fs::remove(p.caCertificate); }, false},
        {"certificate alone", [](auto& p) { fs::remove(p.caKey); }, true},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that one kind of damage cannot carry over into the next.
        TempDir dir("certs");
        auto paths = server::DevCertificates::Ensure(dir / "data", {});
        ASSERT_TRUE(paths) << c.what;
        c.damage(*paths);
        // Taken after the damage and before the second call, so that any repair, removal or
        // leftover temporary file shows as a difference.
        auto before = Snapshot(dir / "data");

        engine::log::Capture capture;
        std::string refusal;
        EXPECT_FALSE(server::DevCertificates::Ensure(dir / "data", {"new.test"}, &refusal))
            << c.what;
        const std::string& named = c.namesKey ? paths->caKey : paths->caCertificate;
        // rfind with position 0 matches only at the very start, so this asks whether the refusal
        // begins with the path.
        EXPECT_EQ(refusal.rfind(named, 0), 0u) << c.what << ": " << refusal;
        EXPECT_TRUE(capture.Contains(named)) << c.what;
        EXPECT_TRUE(capture.Contains("the development CA is not replaced")) << c.what;
        EXPECT_EQ(Snapshot(dir / "data"), before) << c.what;  // nothing written or removed
    }
}

TEST(DevCertificates, BothCaFilesGoneMakesANewCaAndServerCertificate) {
    TempDir dir("certs");
    engine::log::Capture capture;
    auto first = server::DevCertificates::Ensure(dir / "data", {});
    ASSERT_TRUE(first);
    const std::string oldCa = Read(first->caCertificate);
    // The server certificate and its key stay behind, signed by a CA that no longer exists.
    // Reusing them would fail the Verifies check at the end.
    fs::remove(first->caCertificate);
    fs::remove(first->caKey);
    std::string refusal;
    auto second = server::DevCertificates::Ensure(dir / "data", {}, &refusal);
    ASSERT_TRUE(second);
    EXPECT_EQ(refusal, "");
    EXPECT_NE(Read(second->caCertificate), oldCa);
    EXPECT_TRUE(Verifies(*second, "localhost"));  // the server certificate follows the new CA
}

TEST(DevCertificates, FailsCleanlyWhenTheFolderCannotBeMade) {
    TempDir dir("certs");
    // A plain file stands where the parent folder should be, so "file/sub" cannot be made whatever
    // rights the test runs with.
    std::ofstream(dir / "file") << "x";
    engine::log::Capture capture;
    EXPECT_FALSE(server::DevCertificates::Ensure(dir / "file/sub", {}));
    EXPECT_TRUE(capture.Contains("certificates:"));
}

}  // namespace
