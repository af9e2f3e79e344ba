#include "protocol/AesCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <limits>
#include <memory>

#include "protocol/Base64.h"
#include "protocol/Utf8.h"

namespace protocol {
namespace {

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// The cipher is looked up once: an implicit lookup on every message takes a
// lock inside OpenSSL and shows in a busy server's profile.
const EVP_CIPHER* Aes256Cbc() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher ? cipher : EVP_aes_256_cbc();
}

// A context that keeps its expanded key between messages: every message of a
// deployment uses the same key, so only the IV is set again (encryption and
// decryption expand the key differently, hence one context for each). A context
// belongs to one thread, so no message ever shares one with another thread.
class KeyedContext {
  public:
    explicit KeyedContext(bool encrypt) : encrypt_(encrypt) {}
    ~KeyedContext() { Forget(); }
    KeyedContext(const KeyedContext&) = delete;
    KeyedContext& operator=(const KeyedContext&) = delete;

    // The context ready for a new message under key and IV; nullptr when OpenSSL
    // refuses. The key is expanded again only when it differs from the last one.
    EVP_CIPHER_CTX* Ready(std::string_view key, std::string_view iv) {
        if (!ctx_) return nullptr;
        const int direction = encrypt_ ? 1 : 0;
        if (key != key_) {
            Forget();
            EVP_CIPHER_CTX_reset(ctx_.get());
            if (EVP_CipherInit_ex2(ctx_.get(), Aes256Cbc(), Bytes(key), Bytes(iv), direction,
                                   nullptr) != 1)
                return nullptr;
            key_.assign(key);
            return ctx_.get();
        }
        if (EVP_CipherInit_ex2(ctx_.get(), nullptr, nullptr, Bytes(iv), direction, nullptr) != 1) {
            Forget();
            return nullptr;
        }
        return ctx_.get();
    }

    // After a failed message the key is expanded again next time, so no state of a
    // refused message can reach the next one. The copy of the key is wiped.
    void Forget() {
        OPENSSL_cleanse(key_.data(), key_.size());
        key_.clear();
    }

  private:
    bool encrypt_;
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx_{EVP_CIPHER_CTX_new()};
    std::string key_;  // the key ctx_ holds expanded; empty: none
};

KeyedContext& ThreadContext(bool encrypt) {
    thread_local KeyedContext encrypting(true), decrypting(false);
    return encrypt ? encrypting : decrypting;
}

// Cipher bytes between the cipher and Base64, one buffer per thread reused for
// every message rather than a fresh string each time. A buffer grown by a rare
// large message is given back at the next one.
std::string& ThreadScratch() {
    constexpr size_t kKeep = 64 * 1024;
    thread_local std::string scratch;
    if (scratch.capacity() > kKeep) scratch = std::string();
    return scratch;
}

CipherResult Fail(CipherFault fault, std::string error) {
    return {"", std::move(error), fault};
}

// The key and IV problem, or "" when both are usable.
std::string CheckKey(std::string_view key, std::string_view iv) {
    if (key.empty()) return ArgumentError("Key", "is empty");
    if (iv.empty()) return ArgumentError("Key", "has an empty IV");
    if (key.size() != AesCipher::kKeyLength)
        return ArgumentError("Key", "must be 32 bytes, got " + std::to_string(key.size()));
    if (iv.size() != AesCipher::kIvLength)
        return ArgumentError("Key", "needs a 16-byte IV, got " + std::to_string(iv.size()));
    return "";
}

// Runs the whole input through the cipher into `out`; false when OpenSSL refuses it.
bool RunCipher(bool encrypt, std::string_view input, std::string_view key, std::string_view iv,
               std::string& out) {
    if (input.size() > static_cast<size_t>(std::numeric_limits<int>::max() - 32)) return false;
    KeyedContext& keyed = ThreadContext(encrypt);
    EVP_CIPHER_CTX* ctx = keyed.Ready(key, iv);
    if (!ctx) return false;
    out.resize(input.size() + 16);
    int written = 0, last = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx, dst, &written, Bytes(input), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx, dst + written, &last) != 1) {
        keyed.Forget();
        return false;
    }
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
    std::string& cipher = ThreadScratch();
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
    std::string& cipher = ThreadScratch();
    if (!DecodeBase64Into(cipherText, cipher))
        return Fail(CipherFault::NotBase64, "cipher text is not valid Base64");
    if (cipher.empty() || cipher.size() % 16 != 0)
        return Fail(CipherFault::NotDecryptable, "cipher text is not a whole number of AES blocks");
    std::string plain;
    if (!RunCipher(false, cipher, key, iv, plain))
        return Fail(CipherFault::NotDecryptable, "cipher text does not decrypt");
    // The plain text is cleaned where it lies: already valid text without a
    // byte-order mark, the usual case, is returned without a copy.
    if (DropByteOrderMark(plain).size() != plain.size()) plain.erase(0, 3);
    RepairUtf8InPlace(plain);
    return {std::move(plain), "", CipherFault::None};
}

}  // namespace protocol
