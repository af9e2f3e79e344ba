#include "protocol/AesCipher.h"

#include <openssl/evp.h>

#include <limits>
#include <memory>

#include "protocol/Base64.h"
#include "protocol/Utf8.h"

namespace protocol {
namespace {

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// The cipher is looked up once: an implicit lookup on every message takes a
// lock inside OpenSSL and shows in a busy server's profile.
const EVP_CIPHER* Aes256Cbc() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher ? cipher : EVP_aes_256_cbc();
}

// One context per thread, reset for every message: allocating one per call costs
// more than the cipher work on the small envelopes the game sends.
EVP_CIPHER_CTX* ThreadContext() {
    thread_local std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
    if (ctx) EVP_CIPHER_CTX_reset(ctx.get());
    return ctx.get();
}

// The key and IV problem, or "" when both are usable.
CipherResult Fail(CipherFault fault, std::string error) {
    return {"", std::move(error), fault};
}

std::string CheckKey(std::string_view key, std::string_view iv) {
    if (key.empty()) return ArgumentError("Key", "is empty");
    if (iv.empty()) return ArgumentError("Key", "has an empty IV");
    if (key.size() != AesCipher::kKeyLength)
        return ArgumentError("Key", "must be 32 bytes, got " + std::to_string(key.size()));
    if (iv.size() != AesCipher::kIvLength)
        return ArgumentError("Key", "needs a 16-byte IV, got " + std::to_string(iv.size()));
    return "";
}

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Runs the whole input through the cipher; false when OpenSSL refuses it.
bool RunCipher(bool encrypt, std::string_view input, std::string_view key, std::string_view iv,
               std::string& out) {
    if (input.size() > static_cast<size_t>(std::numeric_limits<int>::max() - 32)) return false;
    EVP_CIPHER_CTX* ctx = ThreadContext();
    if (!ctx) return false;
    if (EVP_CipherInit_ex2(ctx, Aes256Cbc(), Bytes(key), Bytes(iv), encrypt ? 1 : 0, nullptr) != 1)
        return false;
    out.resize(input.size() + 16);
    int written = 0, last = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx, dst, &written, Bytes(input), static_cast<int>(input.size())) != 1)
        return false;
    if (EVP_CipherFinal_ex(ctx, dst + written, &last) != 1) return false;
    out.resize(static_cast<size_t>(written + last));
    return true;
}

}  // namespace

std::string ArgumentError(std::string_view name, std::string_view problem) {
    return "argument error: " + std::string(name) + " " + std::string(problem);
}

AesCipher::AesCipher(std::string key, std::string iv) : key_(std::move(key)), iv_(std::move(iv)) {}

bool AesCipher::Valid() const {
    return CheckKey(key_, iv_).empty();
}

CipherResult AesCipher::AESEncrypt(std::string_view plainText, std::string_view key,
                                   std::string_view iv) {
    if (plainText.empty())
        return Fail(CipherFault::Argument, ArgumentError("plainText", "is empty"));
    if (std::string problem = CheckKey(key, iv); !problem.empty())
        return Fail(CipherFault::Argument, problem);
    std::string cipher;
    if (!RunCipher(true, plainText, key, iv, cipher))
        return Fail(CipherFault::Internal, "encryption failed");
    return {EncodeBase64(cipher), "", CipherFault::None};
}

CipherResult AesCipher::AESDecrypt(std::string_view cipherText, std::string_view key,
                                   std::string_view iv) {
    if (cipherText.empty())
        return Fail(CipherFault::Argument, ArgumentError("cipherText", "is empty"));
    if (std::string problem = CheckKey(key, iv); !problem.empty())
        return Fail(CipherFault::Argument, problem);
    std::optional<std::string> cipher = DecodeBase64(cipherText);
    if (!cipher) return Fail(CipherFault::NotBase64, "cipher text is not valid Base64");
    if (cipher->empty() || cipher->size() % 16 != 0)
        return Fail(CipherFault::NotDecryptable, "cipher text is not a whole number of AES blocks");
    std::string plain;
    if (!RunCipher(false, *cipher, key, iv, plain))
        return Fail(CipherFault::NotDecryptable, "cipher text does not decrypt");
    return {RepairUtf8(DropByteOrderMark(plain)), "", CipherFault::None};
}

}  // namespace protocol
