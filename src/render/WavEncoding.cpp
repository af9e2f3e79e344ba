/*
 * Lays out a clip as one RIFF/WAVE byte vector, a 44-byte header followed by the samples, writing
 * numbers low byte first through small helpers whatever the machine's own byte order.
 */
#include "render/WavEncoding.h"

namespace render {

namespace {
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}
}  // namespace

std::vector<std::uint8_t> EncodeWav(const AudioClip& clip) {
    // A channel count or rate of 0 or less becomes mono or 44100, so the header fields derived
    // from them are not zero.
    const auto channels = static_cast<std::uint16_t>(clip.channels > 0 ? clip.channels : 1);
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate > 0 ? clip.sampleRate : 44100);
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The size leaves out this tag and the size field itself: 44 - 8 = 36, plus the samples.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, channels);
    Put32(out, rate);
    // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
    Put32(out, rate * channels * 2);
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (std::int16_t s : clip.samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace render
