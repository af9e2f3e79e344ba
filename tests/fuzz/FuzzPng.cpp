// Pictures from the picture host through the PNG decoder.
#include <array>
#include <string>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "services/IMGLoaderPng.h"

namespace fuzzing {
namespace {

// The array also holds a terminating zero, so users must take exactly 8 bytes of it.
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

// Table-driven CRC-32 as PNG chunks use it, low bit first, with the register inverted at the start
// and end. The table is built once, on the first call. Empty input gives 0.
std::uint32_t Crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Reads big-endian. The caller must make sure that four bytes exist at the offset. Going through
// unsigned char stops a byte such as 0x89 from being sign-extended over the higher bits.
std::uint32_t ReadU32(const std::string& s, size_t at) {
    auto b = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])); };
    return b(at) << 24 | b(at + 1) << 16 | b(at + 2) << 8 | b(at + 3);
}

// Overwrites four existing bytes, highest first, and never grows the string.
void PutU32(std::string& s, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

std::string U32(std::uint32_t v) {
    std::string s(4, '\0');
    PutU32(s, 0, v);
    return s;
}

// The length field counts the data alone, while the checksum covers type and data. An empty chunk
// is therefore 12 bytes long.
std::string Chunk(const char* type, const std::string& data) {
    std::string body = std::string(type, 4) + data;
    return U32(static_cast<std::uint32_t>(data.size())) + body + U32(Crc32(body));
}

// The same bytes with every chunk's checksum made right, so that damage inside
// the chunks reaches the header, palette and inflate checks behind them.
std::string WithChecksumsRight(std::string png) {
    // Chunks start after the 8-byte signature, and each needs at least 12 bytes for length, type
    // and checksum.
    size_t pos = 8;
    while (pos + 12 <= png.size()) {
        std::uint32_t len = ReadU32(png, pos);
        // The loop condition keeps this subtraction from wrapping. A chunk that claims more data
        // than is left ends the walk, and the remaining bytes stay as they were.
        if (len > png.size() - pos - 12) break;
        PutU32(png, pos + 8 + len, Crc32(std::string_view(png).substr(pos + 4, len + 4)));
        pos += 12 + len;
    }
    return png;
}

// zlib with stored blocks only: every byte of `raw` reaches the unfiltering.
std::string StoredZlib(std::string_view raw) {
    std::string out = "\x78\x01";
    size_t at = 0;
    // The body runs at least once, so empty input still gets the final block that the stream
    // needs.
    do {
        // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465.
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        // The length is repeated as its one's complement, low byte first like the length itself.
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out.append(raw.substr(at, n));
        at += n;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, which ends the zlib stream in big-endian order.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return out + U32(b << 16 | a);
}

struct Built {
    std::string png;
    bool filtersKnown = true;  // every row names a filter PNG defines (0-4)
};

// A well-formed file whose header comes from the first bytes and whose
// scanlines (filter bytes included) are the rest, cut or padded to the size the
// header needs. Palette pictures get a palette that covers every index.
Built BuildPicture(std::string_view in) {
    // Missing bytes read as 0, so even empty input describes a picture: 1 by 1, greyscale, 1 bit
    // deep.
    auto at = [&](size_t i) { return i < in.size() ? static_cast<unsigned char>(in[i]) : 0; };
    static constexpr int kTypes[] = {0, 2, 3, 4, 6};
    int colorType = kTypes[at(2) % 5];
    std::vector<int> depths;
    if (colorType == 0)
        depths = {1, 2, 4, 8, 16};
    else if (colorType == 3)
        depths = {1, 2, 4, 8};
    else
        depths = {8, 16};
    int width = 1 + at(0) % 40, height = 1 + at(1) % 40;
    int depth = depths[at(3) % depths.size()];
    bool interlace = at(4) & 1, transparency = at(4) & 2;
    int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;

    // Each pass is x start, y start, x step, y step. A picture without interlacing is treated as a
    // single pass with steps of 1.
    static constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr int kWhole[1][4] = {{0, 0, 1, 1}};
    std::string_view pixels = in.size() > 5 ? in.substr(5) : std::string_view();
    Built built;
    std::string raw;
    for (int p = 0; p < (interlace ? 7 : 1); ++p) {
        const int* pass = interlace ? kAdam7[p] : kWhole[0];
        // Rounds up to the pixels this pass holds. For the second pass, width 5 gives (5 - 4 + 7)
        // / 8 = 1, while width 4 gives 0 and the pass is skipped.
        int pw = (width - pass[0] + pass[2] - 1) / pass[2];
        int ph = (height - pass[1] + pass[3] - 1) / pass[3];
        if (pw <= 0 || ph <= 0) continue;
        // Rows are padded to whole bytes: ten 1-bit pixels take (10 + 7) / 8 = 2.
        size_t rowBytes = (static_cast<size_t>(pw) * channels * depth + 7) / 8;
        for (int y = 0; y < ph; ++y) {
            size_t start = raw.size();
            // The inclusive bound adds one byte for the filter in front of the row. Padding is
            // zero, which is also a known filter.
            for (size_t i = 0; i <= rowBytes; ++i) {
                size_t from = start + i;
                raw += from < pixels.size() ? pixels[from] : '\0';
            }
            built.filtersKnown = built.filtersKnown && static_cast<unsigned char>(raw[start]) <= 4;
        }
    }

    std::string header = U32(width) + U32(height);
    header += static_cast<char>(depth);
    header += static_cast<char>(colorType);
    header += std::string(2, '\0');
    header += static_cast<char>(interlace);
    built.png = std::string(kSignature, 8) + Chunk("IHDR", header);
    if (colorType == 3) {
        std::string palette, alpha;
        // One entry for each value the depth can express, so no pixel can index past the palette.
        for (int i = 0; i < (1 << depth); ++i) {
            palette += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 7)};
            alpha += static_cast<char>(i * 3);
        }
        built.png += Chunk("PLTE", palette);
        if (transparency) built.png += Chunk("tRNS", alpha);
    } else if (transparency && (colorType == 0 || colorType == 2)) {
        // One 16-bit sample for greyscale or three for RGB. Types 4 and 6 carry their own alpha
        // and get no such chunk.
        built.png += Chunk("tRNS", std::string(colorType == 0 ? 2 : 6, '\x01'));
    }
    built.png += Chunk("IDAT", StoredZlib(raw)) + Chunk("IEND", "");
    return built;
}

// What every answer of the decoder must look like; accepted pictures also
// survive our own encoder unchanged.
bool Consistent(const std::string& bytes, bool& accepted) {
    // A refusal is consistent only if it gives a reason.
    std::string error;
    auto pixels = pictures::DecodePng(bytes, &error);
    accepted = pixels.has_value();
    if (!pixels) return !error.empty();
    const pictures::DecodeLimits limits;
    if (pixels->width < 1 || pixels->height < 1 || pixels->width > limits.maxSide ||
        pixels->height > limits.maxSide ||
        pixels->rgba.size() != static_cast<size_t>(pixels->width) * pixels->height * 4)
        return false;
    auto again = pictures::DecodePng(pictures::EncodePng(*pixels));
    return again && again->width == pixels->width && again->height == pixels->height &&
           again->rgba == pixels->rgba;
}

}  // namespace

Outcome FuzzPng(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    std::string bytes(Text(data, size));
    bool accepted = false;
    outcome.held = Consistent(bytes, accepted);
    // Stored now because the later calls overwrite the local flag. The reported verdict is about
    // the bytes as sent, not the repaired or built picture.
    outcome.accepted = accepted;
    if (pictures::LooksLikePng(bytes)) {
        // The call stands on the left so that it runs even when an earlier check has failed.
        outcome.held = Consistent(WithChecksumsRight(bytes), accepted) && outcome.held;
    } else {
        // A picture built around the bytes decodes whenever its rows name known filters.
        Built built = BuildPicture(bytes);
        outcome.held = Consistent(built.png, accepted) && outcome.held;
        // Here the flag belongs to the built picture. A row with a filter above 4 may be refused,
        // so acceptance is required only without one.
        if (built.filtersKnown) outcome.held = outcome.held && accepted;
    }
    return outcome;
}

}  // namespace fuzzing
