/*
 * Keeps a development certificate authority and a server certificate as PEM files in one folder.
 * Ensure works in two stages: it loads or makes the CA pair first, because the server certificate
 * is signed with it, then reads the server pair and makes it anew when Usable turns it down. Both
 * stages build with MakeCertificate and store through WriteAll. Keys, certificates and streams sit
 * in unique_ptrs with their own deleters, so an early return releases them.
 */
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
#include <functional>
#include <memory>

#include "engine/Log.h"
#include "server/Storage.h"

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

// The result of fclose is dropped, so a writer must flush and check before the File goes out of
// scope.
struct FileClose {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileClose>;

// Null when OpenSSL cannot make the key; callers test for it.
Key NewKey() {
    return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
}

// A regular file opened for reading; null for anything else (a FIFO would wait).
File OpenRegular(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat info {};
    // The type is checked on the open descriptor, not on the path, so the file checked is the file
    // read.
    FILE* f = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::fdopen(fd, "rb") : nullptr;
    // fdopen takes over the descriptor only when it succeeds; in the other cases it is still ours
    // to close.
    if (!f) ::close(fd);
    return File(f);
}

// Null for a missing, irregular or unparsable file alike; CaProblem asks Present first to tell
// missing from damaged.
Key ReadKey(const std::string& path) {
    File f = OpenRegular(path);
    return Key(f ? PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr) : nullptr);
}

Cert ReadCert(const std::string& path) {
    File f = OpenRegular(path);
    return Cert(f ? PEM_read_X509(f.get(), nullptr, nullptr, nullptr) : nullptr);
}

// One file to be written: its final path, its mode from creation, its content.
struct Output {
    std::string path;
    mode_t mode;
    std::function<bool(FILE*)> write;
};

// Syncing the folder makes the renames themselves last through a power loss. It is a best effort:
// failures are not reported. A bare file name has an empty parent, which stands for the current
// folder.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes every output whole and synced to a temporary name beside it, then
// renames them into place one after the other, so that a reader (or a crash)
// sees an old file or a new one, never half of one. Nothing is renamed unless
// every output was written; temporary files never stay behind.
bool WriteAll(const std::vector<Output>& outputs) {
    std::vector<std::string> temporaries;
    // Returns false so that a failure can end with one statement. Names already renamed away no
    // longer exist, and unlinking them does nothing.
    auto discard = [&] {
        for (const std::string& t : temporaries) ::unlink(t.c_str());
        return false;
    };
    for (const Output& out : outputs) {
        fs::path final(out.path);
        fs::path name = final.filename();
        // mkstemp needs the six X at the very end and replaces them. For "data/server.key" the
        // template becomes "data/.server.key-XXXXXX"; staying in the same folder keeps the rename
        // within one file system, which rename requires.
        name += "-XXXXXX";
        // A hidden name beside the file: ".dev-ca.key-XXXXXX".
        std::string temporary = (final.parent_path() / ".").string() + name.string();
        int fd = ::mkstemp(temporary.data());  // owner only from the start
        if (fd < 0) return discard();
        // Noted at once, so that each failure from here on removes the file.
        temporaries.push_back(temporary);
        // mkstemp creates with 0600, and fchmod ignores the umask, so a certificate gets exactly
        // 0644.
        if (::fchmod(fd, out.mode) != 0) {
            ::close(fd);
            return discard();
        }
        // From here the File owns the descriptor and closes it; only a failed fdopen leaves that
        // to the code below.
        File f(::fdopen(fd, "wb"));
        if (!f) {
            ::close(fd);
            return discard();
        }
        // The order counts: fflush hands the buffered bytes to the kernel and fsync puts them on
        // disk. Syncing first could leave a short file to be renamed into place.
        if (!out.write(f.get()) || std::fflush(f.get()) != 0 || ::fsync(fd) != 0) return discard();
    }
    // Renames follow the list, and callers put the key first. A crash between the two leaves a new
    // server key beside the old certificate, a pair that Usable rejects at the next start.
    for (size_t i = 0; i < outputs.size(); ++i)
        if (::rename(temporaries[i].c_str(), outputs[i].path.c_str()) != 0) return discard();
    // Only the first output's folder is synced, so all outputs of one call belong in the same
    // folder.
    SyncFolder(fs::path(outputs.front().path).parent_path());
    return true;
}

// The lambda holds a bare pointer, so the key must outlive the WriteAll call. No cipher is given:
// the PEM is unencrypted and relies on its 0600 mode.
Output KeyOutput(const std::string& path, EVP_PKEY* key) {
    return {path, 0600, [key](FILE* f) {
                return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
            }};
}

Output CertOutput(const std::string& path, X509* cert) {
    return {path, 0644, [cert](FILE* f) { return PEM_write_X509(f, cert) == 1; }};
}

// lstat does not follow links, so a dangling link counts as present. For the CA this leads to a
// refusal rather than to a new CA.
bool Present(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Why an existing CA cannot be used, naming the file; "" when it can.
std::string CaProblem(const CertificatePaths& paths, Cert& ca, Key& caKey) {
    // Called when at least one of the two files is present, which is why a missing one implies
    // that the other is there. ca and caKey are filled on the way and are fit for use only when ""
    // is returned.
    bool haveCert = Present(paths.caCertificate), haveKey = Present(paths.caKey);
    if (!haveCert) return paths.caCertificate + " is missing while " + paths.caKey + " is there";
    if (!haveKey) return paths.caKey + " is missing while " + paths.caCertificate + " is there";
    ca = ReadCert(paths.caCertificate);
    if (!ca) return paths.caCertificate + " is damaged (not a PEM certificate)";
    caKey = ReadKey(paths.caKey);
    if (!caKey) return paths.caKey + " is damaged (not a PEM private key)";
    if (X509_check_private_key(ca.get(), caKey.get()) != 1)
        return paths.caCertificate + " does not belong to the key " + paths.caKey;
    return "";
}

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context gives OpenSSL both certificates, from which values such as "hash" and
    // "keyid:always" are computed. The subject's public key must therefore be set before this is
    // called.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stored a copy, so this one is freed whether or not it was added.
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `subjectKey` named `commonName`, signed by issuerKey (itself
// when issuer is null).
Cert MakeCertificate(EVP_PKEY* subjectKey, const std::string& commonName, X509* issuer,
                     EVP_PKEY* issuerKey, long days, bool authority, const std::string& altNames) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit turns a first byte of 0x9A into 0x1A, so the number encodes in 16 bytes
    // without a leading zero.
    serial[0] &= 0x7F;  // positive
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Valid from an hour ago, so that a client whose clock runs a little behind accepts it at
    // once.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // 825 days come to 71280000 seconds and 3650 to 315360000, both within a 32-bit long.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Table-Tennis development"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // Without an issuer the certificate signs itself; its subject name is complete by now and is
    // copied as the issuer name.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    bool ok = true;
    if (authority) {
        // pathlen:0 lets this CA sign end certificates but no further CA below it.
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
        // Copied from the issuer's subject key identifier, which the authority branch above puts
        // into the CA; "always" makes a missing one an error.
        ok = ok && AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        ok = ok && AddExtension(cert.get(), signer, NID_subject_alt_name, altNames);
    }
    // Signed last, because the signature covers each field set above. X509_sign returns the
    // signature's size, and 0 on failure.
    if (!ok || X509_sign(cert.get(), issuerKey, EVP_sha256()) == 0) return nullptr;
    return cert;
}

std::string AltNames(const std::vector<std::string>& hostNames) {
    std::string names = "DNS:localhost,IP:127.0.0.1,IP:::1";
    for (const std::string& host : hostNames) {
        // Already in the fixed beginning, so they are not named twice.
        if (host.empty() || host == "localhost" || host == "127.0.0.1" || host == "::1") continue;
        // An address needs a dot or colon besides the permitted characters: "::2" becomes IP:::2,
        // while "cafe" has neither and "game.test" has other letters, so both become DNS names.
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
    // X509_verify can also return a negative error, hence the comparison with 1. The key from get0
    // belongs to the certificate and must not be freed.
    if (!caKey || X509_verify(cert, caKey) != 1) return false;
    if (X509_check_private_key(cert, key) != 1) return false;
    // With a week's margin, a certificate made for 825 days is replaced by a start in its last 7
    // days.
    time_t soon = time(nullptr) + 7 * 24 * 3600;
    // X509_cmp_time gives 0 for a time it cannot read, so <= 0 rejects that as well as an early
    // end.
    if (X509_cmp_time(X509_get0_notAfter(cert), &soon) <= 0) return false;
    for (const std::string& host : hostNames) {
        if (host.empty()) continue;
        // Each host is tried as a name and as an address; the address check returns a negative
        // value for text that is no address, so only 1 counts. A host dropped from the settings
        // does not cause a new certificate.
        bool named = X509_check_host(cert, host.c_str(), host.size(), 0, nullptr) == 1 ||
                     X509_check_ip_asc(cert, host.c_str(), 0) == 1;
        if (!named) return false;
    }
    return true;
}

}  // namespace

std::optional<CertificatePaths> DevCertificates::Ensure(const std::string& dataDir,
                                                        const std::vector<std::string>& hostNames,
                                                        std::string* refusal) {
    std::string error;
    // The folder is made private before a key is written into it.
    if (!EnsureOwnerOnlyFolder(dataDir, error)) {
        engine::log::Error("certificates: " + error);
        return std::nullopt;
    }
    fs::path dir(dataDir);
    CertificatePaths paths{(dir / "dev-ca.pem").string(), (dir / "dev-ca.key").string(),
                           (dir / "server.pem").string(), (dir / "server.key").string()};

    Cert ca;
    Key caKey;
    if (!Present(paths.caCertificate) && !Present(paths.caKey)) {
        engine::log::Info("certificates: making a new development CA in " + dataDir);
        caKey = NewKey();
        // A null issuer with the CA's own key makes the certificate self-signed.
        ca = caKey ? MakeCertificate(caKey.get(), "Table-Tennis development CA", nullptr,
                                     caKey.get(), 3650, true, "")
                   : nullptr;
        if (!ca || !WriteAll({KeyOutput(paths.caKey, caKey.get()),
                              CertOutput(paths.caCertificate, ca.get())})) {
            engine::log::Error("certificates: cannot make the development CA in " + dataDir);
            return std::nullopt;
        }
        std::error_code ec;
        // The error code is ignored, as the file need not exist. Without it the server certificate
        // reads as null below and a new pair is made.
        fs::remove(paths.certificate, ec);  // anything signed by an older CA is void
    } else if (std::string problem = CaProblem(paths, ca, caKey); !problem.empty()) {
        // Clients trust this CA: a new one would silently break them, and the
        // damage may be a mistake worth seeing. Its owner decides.
        engine::log::Error("certificates: " + problem +
                           "; the development CA is not replaced: restore it, or remove both " +
                           paths.caCertificate + " and " + paths.caKey + " to make a new one");
        if (refusal) *refusal = problem;
        return std::nullopt;
    }

    // Both CA objects are filled by now, by either branch above. Missing server files simply give
    // null, which Usable rejects.
    Cert cert = ReadCert(paths.certificate);
    Key key = ReadKey(paths.key);
    if (!Usable(cert.get(), ca.get(), key.get(), hostNames)) {
        engine::log::Info("certificates: making a new server certificate in " + dataDir);
        // The key is made anew with the certificate, so a damaged or mismatched old key is
        // replaced too.
        key = NewKey();
        cert = key ? MakeCertificate(key.get(), "localhost", ca.get(), caKey.get(), 825, false,
                                     AltNames(hostNames))
                   : nullptr;
        if (!cert || !WriteAll({KeyOutput(paths.key, key.get()),
                                CertOutput(paths.certificate, cert.get())})) {
            engine::log::Error("certificates: cannot make the server certificate in " + dataDir);
            return std::nullopt;
        }
    }
    return paths;
}

}  // namespace server
