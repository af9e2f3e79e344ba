#pragma once
// The message envelope: a JSON object {"en": event code, "data": payload object},
// sometimes with further fields beside "en". On the wire it is printed as compact
// JSON, encrypted (AesCipher) and carried as {"data": Base64 text} in the events
// "req" (client to server) and "res" (server to client).
//
//   EnvelopeCodec codec(key, iv);
//   std::optional<engine::Json> argument = codec.Seal(MakeEnvelope("RLR", data));
//   ... emit "req" with *argument ...
//   std::optional<engine::Json> envelope = codec.Open(argumentOfRes);
//
// Both sides use the same codec, so they cannot disagree about the form.

#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "protocol/AesCipher.h"

namespace protocol {

// {"en": code, "data": data}; data defaults to an empty object.
engine::Json MakeEnvelope(std::string_view code, engine::Json data = engine::Json::object());

// The event code of an envelope by the reading rule; nullopt when "en" is missing
// or the envelope is not an object.
std::optional<std::string> EventCode(const engine::Json& envelope);

// A copy for the log: the value of every secret key (IsSecretKey: "at", "dids",
// tokens, receipts, signatures, any case), at any depth, becomes "****", and the
// event code is shown in its short form (ShortCode).
engine::Json MaskedForLog(const engine::Json& envelope);

// Why an Open failed (for the log line); every step of the way in has its reason.
enum class OpenFailure {
    None,
    NotAnObject,
    NoData,
    NotBase64,
    NotDecryptable,
    NotJson,
    TooDeep,  // nests deeper than engine::json::kMostNesting
    NotAnEnvelope
};
std::string_view Describe(OpenFailure failure);

class EnvelopeCodec {
  public:
    EnvelopeCodec(std::string key, std::string iv);
    // False when the key or IV cannot be used (wrong length, empty).
    bool Valid() const { return cipher_.Valid(); }

    // Encrypts a printed envelope into its Base64 text.
    CipherResult EncryptText(std::string_view plainText) const;
    // Decrypts a Base64 text into the printed envelope.
    CipherResult DecryptText(std::string_view cipherText) const;

    // The argument of "req"/"res" for an envelope: {"data": Base64 text}.
    // nullopt (with a log line) when it cannot be encrypted.
    std::optional<engine::Json> Seal(const engine::Json& envelope) const;
    // Only the Base64 text of that argument's "data".
    std::optional<std::string> SealToText(const engine::Json& envelope) const;

    // The envelope inside a "req"/"res" argument. The "data" field is read by the
    // reading rule (printed, surrounding quotes removed). On failure: nullopt and
    // `failure` says why; no log line, the caller knows its context.
    std::optional<engine::Json> Open(const engine::Json& argument,
                                     OpenFailure* failure = nullptr) const;

  private:
    AesCipher cipher_;
};

}  // namespace protocol
