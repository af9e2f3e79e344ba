#include "server/DevCertificates.h"

#include <fcntl.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/Log.h"

namespace server {
namespace {

namespace fs = std::filesystem;

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

struct FileClose {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileClose>;

Key NewKey() {
    return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

Key ReadKey(const std::string& path) {
    File f(std::fopen(path.c_str(), "rb"));
    return Key(f ? PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr) : nullptr);
}

Cert ReadCert(const std::string& path) {
    File f(std::fopen(path.c_str(), "rb"));
    return Cert(f ? PEM_read_X509(f.get(), nullptr, nullptr, nullptr) : nullptr);
}

bool WriteKey(const std::string& path, EVP_PKEY* key) {
    // Readable by the owner only, from the moment the file exists.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    File f(::fdopen(fd, "wb"));
    if (!f) {
        ::close(fd);
        return false;
    }
    return PEM_write_PrivateKey(f.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

bool WriteCert(const std::string& path, X509* cert) {
    File f(std::fopen(path.c_str(), "wb"));
    return f && PEM_write_X509(f.get(), cert) == 1;
}

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `subjectKey` named `commonName`, signed by issuerKey (itself
// when issuer is null).
Cert MakeCertificate(EVP_PKEY* subjectKey, const std::string& commonName, X509* issuer,
                     EVP_PKEY* issuerKey, long days, bool authority, const std::string& altNames) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F;  // positive
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Table-Tennis development"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    bool ok = true;
    if (authority) {
        ok = ok &&
             AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        ok = ok && AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        ok = ok && AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && AddExtension(cert.get(), signer, NID_key_usage,
                                "critical,digitalSignature,keyEncipherment");
        ok = ok && AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        ok = ok && AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
        ok = ok && AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        ok = ok && AddExtension(cert.get(), signer, NID_subject_alt_name, altNames);
    }
    if (!ok || X509_sign(cert.get(), issuerKey, EVP_sha256()) == 0) return nullptr;
    return cert;
}

std::string AltNames(const std::vector<std::string>& hostNames) {
    std::string names = "DNS:localhost,IP:127.0.0.1,IP:::1";
    for (const std::string& host : hostNames) {
        if (host.empty() || host == "localhost" || host == "127.0.0.1" || host == "::1") continue;
        bool ip = host.find_first_not_of("0123456789.:abcdefABCDEF") == std::string::npos &&
                  (host.find('.') != std::string::npos || host.find(':') != std::string::npos);
        names += (ip ? ",IP:" : ",DNS:") + host;
    }
    return names;
}

// The server certificate can be kept: signed by this CA, not near its end, and
// naming every host asked for.
bool Usable(X509* cert, X509* ca, EVP_PKEY* key, const std::vector<std::string>& hostNames) {
    if (!cert || !key) return false;
    EVP_PKEY* caKey = X509_get0_pubkey(ca);
    if (!caKey || X509_verify(cert, caKey) != 1) return false;
    if (X509_check_private_key(cert, key) != 1) return false;
    time_t soon = time(nullptr) + 7 * 24 * 3600;
    if (X509_cmp_time(X509_get0_notAfter(cert), &soon) <= 0) return false;
    for (const std::string& host : hostNames) {
        if (host.empty()) continue;
        bool named = X509_check_host(cert, host.c_str(), host.size(), 0, nullptr) == 1 ||
                     X509_check_ip_asc(cert, host.c_str(), 0) == 1;
        if (!named) return false;
    }
    return true;
}

}  // namespace

std::optional<CertificatePaths> DevCertificates::Ensure(const std::string& dataDir,
                                                        const std::vector<std::string>& hostNames) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        engine::log::Error("certificates: cannot create " + dataDir + ": " + ec.message());
        return std::nullopt;
    }
    fs::path dir(dataDir);
    CertificatePaths paths{(dir / "dev-ca.pem").string(), (dir / "dev-ca.key").string(),
                           (dir / "server.pem").string(), (dir / "server.key").string()};

    Cert ca = ReadCert(paths.caCertificate);
    Key caKey = ReadKey(paths.caKey);
    if (!ca || !caKey || X509_check_private_key(ca.get(), caKey.get()) != 1) {
        engine::log::Info("certificates: making a new development CA in " + dataDir);
        caKey = NewKey();
        ca = caKey ? MakeCertificate(caKey.get(), "Table-Tennis development CA", nullptr,
                                     caKey.get(), 3650, true, "")
                   : nullptr;
        if (!ca || !WriteKey(paths.caKey, caKey.get()) ||
            !WriteCert(paths.caCertificate, ca.get())) {
            engine::log::Error("certificates: cannot make the development CA in " + dataDir);
            return std::nullopt;
        }
        fs::remove(paths.certificate, ec);  // anything signed by an older CA is void
    }

    Cert cert = ReadCert(paths.certificate);
    Key key = ReadKey(paths.key);
    if (!Usable(cert.get(), ca.get(), key.get(), hostNames)) {
        engine::log::Info("certificates: making a new server certificate in " + dataDir);
        key = NewKey();
        cert = key ? MakeCertificate(key.get(), "localhost", ca.get(), caKey.get(), 825, false,
                                     AltNames(hostNames))
                   : nullptr;
        if (!cert || !WriteKey(paths.key, key.get()) || !WriteCert(paths.certificate, cert.get())) {
            engine::log::Error("certificates: cannot make the server certificate in " + dataDir);
            return std::nullopt;
        }
    }
    return paths;
}

}  // namespace server
