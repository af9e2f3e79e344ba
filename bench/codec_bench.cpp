// The envelope codec against the least work OpenSSL itself needs for the same
// bytes, on a 1 KB printed envelope.
//
// Project: EnvelopeCodec::EncryptText then DecryptText (AES-256-CBC, Base64,
// UTF-8 repair, std::string results), the text form of Seal and Open without the
// JSON printing and parsing, which the raw side has no counterpart for.
// Raw: one encrypting and one decrypting EVP context keyed once outside the loop,
// the IV set again for every message, EVP_EncodeBlock / EVP_DecodeBlock, all into
// buffers allocated once; no validation beyond what OpenSSL does itself.
//
// CodecVersusRawOpenSsl runs both in every iteration and prints "project_us",
// "raw_us" (mean microseconds for one encode plus decode) and "ratio" (project /
// raw); the two single benchmarks time each side alone to check those figures.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <string>
#include <vector>

#include "protocol/Envelope.h"

namespace {

const std::string kKey = "k3y-for-benchmarks-0123456789abc";
const std::string kIv = "iv-benchmarks-16";

// A printed envelope of exactly `size` bytes: ASCII JSON with a few non-ASCII
// names, as a lobby list reads.
std::string PrintedEnvelope(size_t size) {
    std::string text = R"({"en":"CLR","data":{"rows":[)";
    for (int row = 0; text.size() + 64 < size; ++row) {
        text += "{\"ID\":\"" + std::to_string(100000 + row) +
                "\",\"un\":\"Zo\xC3\xAB \xE5\x8D\x93\xE7\x90\x83\",\"coins\":" +
                std::to_string(2500 + row) + "},";
    }
    text += R"({"ID":"0","un":")";
    text.append(size - text.size() - 5, 'x');
    text += "\"}]}}";
    return text;
}

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The raw OpenSSL round trip, its contexts and buffers made once.
class RawOpenSsl {
  public:
    RawOpenSsl() {
        EVP_CipherInit_ex2(encrypt_, EVP_aes_256_cbc(), Bytes(kKey), Bytes(kIv), 1, nullptr);
        EVP_CipherInit_ex2(decrypt_, EVP_aes_256_cbc(), Bytes(kKey), Bytes(kIv), 0, nullptr);
    }
    ~RawOpenSsl() {
        EVP_CIPHER_CTX_free(encrypt_);
        EVP_CIPHER_CTX_free(decrypt_);
    }
    RawOpenSsl(const RawOpenSsl&) = delete;
    RawOpenSsl& operator=(const RawOpenSsl&) = delete;

    // Encrypts and encodes `plain`, then decodes and decrypts it again; the
    // size of the plain text that came back.
    int RoundTrip(const std::string& plain) {
        size_t room = plain.size() + 64;
        cipher_.resize(room);
        text_.resize(room * 4 / 3 + 8);
        plainOut_.resize(room);
        int n = 0, last = 0;
        EVP_CipherInit_ex2(encrypt_, nullptr, nullptr, Bytes(kIv), 1, nullptr);
        EVP_CipherUpdate(encrypt_, cipher_.data(), &n, Bytes(plain),
                         static_cast<int>(plain.size()));
        EVP_CipherFinal_ex(encrypt_, cipher_.data() + n, &last);
        int encoded = EVP_EncodeBlock(text_.data(), cipher_.data(), n + last);

        int decoded = EVP_DecodeBlock(cipher_.data(), text_.data(), encoded);
        decoded -= (text_[encoded - 1] == '=') + (text_[encoded - 2] == '=');
        EVP_CipherInit_ex2(decrypt_, nullptr, nullptr, Bytes(kIv), 0, nullptr);
        EVP_CipherUpdate(decrypt_, plainOut_.data(), &n, cipher_.data(), decoded);
        EVP_CipherFinal_ex(decrypt_, plainOut_.data() + n, &last);
        return n + last;
    }

  private:
    EVP_CIPHER_CTX* encrypt_ = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* decrypt_ = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> cipher_, text_, plainOut_;
};

size_t ProjectRoundTrip(const protocol::EnvelopeCodec& codec, const std::string& plain) {
    protocol::CipherResult sealed = codec.EncryptText(plain);
    protocol::CipherResult opened = codec.DecryptText(sealed.text);
    return opened.text.size();
}

void CodecRawOpenSsl(benchmark::State& state) {
    std::string plain = PrintedEnvelope(static_cast<size_t>(state.range(0)));
    RawOpenSsl raw;
    if (raw.RoundTrip(plain) != static_cast<int>(plain.size())) state.SkipWithError("raw failed");
    for (auto _ : state) benchmark::DoNotOptimize(raw.RoundTrip(plain));
    state.SetLabel("EVP AES-256-CBC + EVP_EncodeBlock/DecodeBlock, encode+decode");
}
BENCHMARK(CodecRawOpenSsl)->Arg(1024);

void CodecProject(benchmark::State& state) {
    std::string plain = PrintedEnvelope(static_cast<size_t>(state.range(0)));
    protocol::EnvelopeCodec codec(kKey, kIv);
    if (codec.DecryptText(codec.EncryptText(plain).text).text != plain)
        state.SkipWithError("project round trip changed the text");
    for (auto _ : state) benchmark::DoNotOptimize(ProjectRoundTrip(codec, plain));
    state.SetLabel("EnvelopeCodec EncryptText+DecryptText");
}
BENCHMARK(CodecProject)->Arg(1024);

void CodecVersusRawOpenSsl(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::string plain = PrintedEnvelope(static_cast<size_t>(state.range(0)));
    protocol::EnvelopeCodec codec(kKey, kIv);
    RawOpenSsl raw;
    Clock::duration project{}, rawTime{};
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(ProjectRoundTrip(codec, plain));
        Clock::time_point middle = Clock::now();
        benchmark::DoNotOptimize(raw.RoundTrip(plain));
        Clock::time_point end = Clock::now();
        project += middle - start;
        rawTime += end - middle;
    }
    double n = static_cast<double>(state.iterations());
    double projectUs = std::chrono::duration<double, std::micro>(project).count() / n;
    double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / n;
    state.counters["project_us"] = projectUs;
    state.counters["raw_us"] = rawUs;
    state.counters["ratio"] = projectUs / rawUs;
    state.SetLabel(std::to_string(plain.size()) +
                   " B envelope, encode+decode: project_us / raw_us = ratio (target <= 1.5)");
}
BENCHMARK(CodecVersusRawOpenSsl)->Arg(1024);

}  // namespace
