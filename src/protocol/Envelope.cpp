/*
 * Builds, encrypts, opens and masks message envelopes. On the way out, Seal has SealToText print
 * and encrypt the envelope, then wraps the resulting text as the "data" of a new object. Open
 * walks that path backwards, through decryption and parsing to a JSON object, and stops at the
 * first step that fails with a reason Describe can put into words. The codec's methods are const
 * and share only the cipher, and masking works on a copy, so the message itself stays as it was.
 */
#include "protocol/Envelope.h"

#include "engine/Log.h"
#include "protocol/LogForm.h"

namespace protocol {
namespace {

// A secret key loses its whole value, so an object or array under it is replaced without being
// walked. A bare number or string matches neither branch and stays: {"data":{"at":"x","n":1}}
// becomes {"data":{"at":"****","n":1}}.
void MaskInPlace(engine::Json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (IsSecretKey(it.key())) {
                it.value() = "****";
            } else {
                MaskInPlace(it.value());
            }
        }
    } else if (value.is_array()) {
        for (auto& item : value) MaskInPlace(item);
    }
}

}  // namespace

engine::Json MakeEnvelope(std::string_view code, engine::Json data) {
    engine::Json envelope = engine::Json::object();
    envelope["en"] = std::string(code);
    envelope["data"] = std::move(data);
    return envelope;
}

std::optional<std::string> EventCode(const engine::Json& envelope) {
    return engine::json::ReadText(envelope, "en");
}

engine::Json MaskedForLog(const engine::Json& envelope) {
    engine::Json copy = envelope;
    MaskInPlace(copy);
    if (copy.is_object()) {
        auto code = copy.find("en");
        // Looked up with find because indexing a missing "en" would add it to the copy.
        if (code != copy.end()) *code = ShortCode(engine::json::Text(*code));
    }
    return copy;
}

std::string_view Describe(OpenFailure failure) {
    switch (failure) {
        case OpenFailure::None:
            return "ok";
        case OpenFailure::NotAnObject:
            return "argument is not an object";
        case OpenFailure::NoData:
            return "argument has no \"data\"";
        case OpenFailure::NotBase64:
            return "\"data\" is not Base64";
        case OpenFailure::NotDecryptable:
            return "\"data\" does not decrypt";
        case OpenFailure::NotJson:
            return "plain text is not JSON";
        case OpenFailure::TooDeep:
            return "plain text nests too deep";
        case OpenFailure::NotAnEnvelope:
            return "plain text is not a JSON object";
    }
    // The switch has no default, so a compiler that checks enum switches can point out a new
    // reason without words. Only a value outside the enum gets here.
    return "unknown";
}

EnvelopeCodec::EnvelopeCodec(std::string key, std::string iv)
    : cipher_(std::move(key), std::move(iv)) {}

CipherResult EnvelopeCodec::EncryptText(std::string_view plainText) const {
    return cipher_.Encrypt(plainText);
}

CipherResult EnvelopeCodec::DecryptText(std::string_view cipherText) const {
    return cipher_.Decrypt(cipherText);
}

std::optional<std::string> EnvelopeCodec::SealToText(const engine::Json& envelope) const {
    CipherResult sealed = cipher_.Encrypt(engine::json::Print(envelope));
    if (!sealed.ok()) {
        engine::log::Error("envelope not sent: " + sealed.error);
        return std::nullopt;
    }
    // The explicit move is needed: a member of a local object is not moved by a plain return.
    return std::move(sealed.text);
}

std::optional<engine::Json> EnvelopeCodec::Seal(const engine::Json& envelope) const {
    std::optional<std::string> text = SealToText(envelope);
    if (!text) return std::nullopt;
    engine::Json argument = engine::Json::object();
    argument["data"] = std::move(*text);
    return argument;
}

std::optional<engine::Json> EnvelopeCodec::Open(const engine::Json& argument,
                                                OpenFailure* failure) const {
    auto fail = [&](OpenFailure why) -> std::optional<engine::Json> {
        if (failure) *failure = why;
        return std::nullopt;
    };
    // Reset first, so a variable reused from an earlier call does not keep its old reason after a
    // success.
    if (failure) *failure = OpenFailure::None;
    if (!argument.is_object()) return fail(OpenFailure::NotAnObject);
    // The usual "data" is a string, read where it lies; any other value is read by
    // the reading rule into a copy.
    std::optional<std::string> printed;
    // Views either the string inside argument or the one in printed, which is declared outside the
    // branches so that it outlives the decryption.
    std::string_view text;
    auto data = argument.find("data");
    if (data != argument.end() && data->is_string()) {
        text = data->get_ref<const std::string&>();
    } else if ((printed = engine::json::ReadText(argument, "data"))) {
        text = *printed;
    }
    // Catches a missing field as well as an empty one, since text starts out as an empty view.
    if (text.empty()) return fail(OpenFailure::NoData);
    CipherResult plain = cipher_.Decrypt(text);
    if (!plain.ok()) {
        return fail(plain.fault == CipherFault::NotBase64 ? OpenFailure::NotBase64
                                                          : OpenFailure::NotDecryptable);
    }
    engine::json::ParseResult envelope = engine::json::ParseQuietly(plain.text);
    // Tested before the value, so that excess nesting keeps its own reason and is not reported as
    // NotJson.
    if (envelope.fault == engine::json::ParseFault::TooDeep) return fail(OpenFailure::TooDeep);
    if (!envelope.value) return fail(OpenFailure::NotJson);
    // Only the outer type is checked: [1] is refused, while {} passes and EventCode then finds no
    // code in it.
    if (!envelope.value->is_object()) return fail(OpenFailure::NotAnEnvelope);
    return std::move(envelope.value);
}

}  // namespace protocol
