/*
 * Builds a two-level certificate chain with OpenSSL and returns it as PEM text.
 * MakeTestCertificates creates two P-256 keys, signs the CA certificate with its own key and then
 * the server certificate with that same CA key. The helpers fill in the common fields, add
 * extensions and turn the objects into strings, so no OpenSSL object outlives the call.
 */
#include "net/TestCertificates.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <stdexcept>

namespace nettest {
namespace {

std::string ToPem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    // The data pointer refers to memory the BIO owns, so the text is copied before the BIO is
    // freed.
    std::string out(data, static_cast<size_t>(size));
    BIO_free(bio);
    return out;
}

std::string ToPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<size_t>(size));
    BIO_free(bio);
    return out;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("bad certificate extension " + value);
    // The certificate keeps its own copy, which is why the extension is freed right after; -1
    // appends it to the list.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509* NewCertificate(EVP_PKEY* key, const char* commonName, long serial) {
    X509* cert = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from an hour ago until a day ahead, which tolerates a slightly slow clock.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return cert;
}

}  // namespace

TestCertificates MakeTestCertificates(const std::string& serverNames) {
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* serverKey = EVP_EC_gen("P-256");
    X509* ca = NewCertificate(caKey, "Table-Tennis test CA", 1);
    X509_set_issuer_name(ca, X509_get_subject_name(ca));
    AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Must come before the server's authority key identifier, since "keyid" copies this value from
    // the issuer. The hash is taken over the public key NewCertificate has set.
    AddExtension(ca, ca, NID_subject_key_identifier, "hash");
    X509_sign(ca, caKey, EVP_sha256());

    X509* server = NewCertificate(serverKey, "Table-Tennis test server", 2);
    X509_set_issuer_name(server, X509_get_subject_name(ca));
    AddExtension(server, ca, NID_basic_constraints, "CA:FALSE");
    AddExtension(server, ca, NID_subject_alt_name, serverNames);
    AddExtension(server, ca, NID_ext_key_usage, "serverAuth");
    AddExtension(server, ca, NID_authority_key_identifier, "keyid");
    // Signing comes last because the signature covers the names and extensions set above.
    X509_sign(server, caKey, EVP_sha256());

    TestCertificates out{ToPem(ca), ToPem(server), ToPem(serverKey)};
    X509_free(ca);
    X509_free(server);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(serverKey);
    return out;
}

std::string WriteTempFile(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + "tt_net_" + name;
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

}  // namespace nettest
