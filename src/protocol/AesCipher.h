#pragma once
// AES-256-CBC with PKCS7 padding, the cipher shared with the game server. The key
// is the ASCII bytes of a 32-character text and the IV those of a 16-character
// text; both are deployment settings and the same for every message.
//
// Encrypt: plain text (UTF-8) -> cipher bytes -> standard Base64 with padding.
// Decrypt: Base64 -> cipher bytes -> plain bytes -> UTF-8 text (a leading
// byte-order mark is dropped, malformed sequences read as U+FFFD).
//
// Thread safety: the functions share no state between threads; each thread keeps
// its own cipher contexts (the expanded key of the last key it used) and
// buffers, so any thread may call them at any time.

#include <string>
#include <string_view>

namespace protocol {

// The outcome of one Encrypt or Decrypt: either `text`, or an `error` that names
// what was wrong. An argument error names the argument: "plainText",
// "cipherText", or "Key" (for a missing or badly sized key or IV).
enum class CipherFault { None, Argument, NotBase64, NotDecryptable, Internal };

struct CipherResult {
    std::string text;
    std::string error;
    CipherFault fault = CipherFault::None;
    bool ok() const { return fault == CipherFault::None; }
};

class AesCipher {
  public:
    static constexpr size_t kKeyLength = 32;
    static constexpr size_t kIvLength = 16;

    static CipherResult AESEncrypt(std::string_view plainText, std::string_view key,
                                   std::string_view iv);
    static CipherResult AESDecrypt(std::string_view cipherText, std::string_view key,
                                   std::string_view iv);

    // The same with a fixed key and IV (checked once by Valid()).
    AesCipher(std::string key, std::string iv);
    bool Valid() const;
    CipherResult Encrypt(std::string_view plainText) const {
        return AESEncrypt(plainText, key_, iv_);
    }
    CipherResult Decrypt(std::string_view cipherText) const {
        return AESDecrypt(cipherText, key_, iv_);
    }

  private:
    std::string key_;
    std::string iv_;
};

// The argument error text for `name` ("argument error: plainText is empty").
std::string ArgumentError(std::string_view name, std::string_view problem);

}  // namespace protocol
