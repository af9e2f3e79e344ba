#include "services/IMGLoaderPng.h"

#include <array>
#include <cstring>

namespace pictures {

namespace {

// ---- checksums -------------------------------------------------------------

const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = CrcTable()[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

std::uint32_t ReadU32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// ---- inflate (the deflate stream inside zlib) ------------------------------

struct Huffman {
    std::array<short, 16> count{};    // codes of each length
    std::array<short, 320> symbol{};  // symbols ordered by code
};

class Inflater {
  public:
    Inflater(const std::uint8_t* in, std::size_t size, std::size_t maxOut)
        : in_(in), size_(size), maxOut_(maxOut) {}

    // The inflated bytes, or an error text.
    bool Run(std::vector<std::uint8_t>& out, std::string& error) {
        out_ = &out;
        int last = 0;
        do {
            last = Bits(1);
            int type = Bits(2);
            if (failed_) break;
            if (type == 0)
                Stored();
            else if (type == 1)
                Fixed();
            else if (type == 2)
                Dynamic();
            else
                Fail("a deflate block of the reserved type");
        } while (!failed_ && !last);
        if (failed_) {
            error = error_;
            return false;
        }
        return true;
    }

    // Bytes of input the stream used (whole bytes, the last one included).
    std::size_t used() const { return pos_; }

  private:
    void Fail(const char* why) {
        if (!failed_) error_ = why;
        failed_ = true;
    }

    int Bits(int need) {
        long value = bitBuffer_;
        while (bitCount_ < need) {
            if (pos_ >= size_) {
                Fail("the compressed stream ends early");
                return 0;
            }
            value |= long(in_[pos_++]) << bitCount_;
            bitCount_ += 8;
        }
        bitBuffer_ = static_cast<int>(value >> need);
        bitCount_ -= need;
        return static_cast<int>(value & ((1L << need) - 1));
    }

    bool Put(std::uint8_t byte) {
        if (out_->size() >= maxOut_) {
            Fail("the picture data is longer than its size allows");
            return false;
        }
        out_->push_back(byte);
        return true;
    }

    void Stored() {
        bitBuffer_ = 0;
        bitCount_ = 0;
        if (pos_ + 4 > size_) return Fail("a stored block ends early");
        unsigned len = in_[pos_] | (unsigned(in_[pos_ + 1]) << 8);
        unsigned nlen = in_[pos_ + 2] | (unsigned(in_[pos_ + 3]) << 8);
        pos_ += 4;
        if (len != (~nlen & 0xffffu)) return Fail("a stored block with a damaged length");
        if (pos_ + len > size_) return Fail("a stored block ends early");
        for (unsigned i = 0; i < len; ++i)
            if (!Put(in_[pos_ + i])) return;
        pos_ += len;
    }

    int Decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= Bits(1);
            if (failed_) return -1;
            int count = h.count[len];
            if (code - count < first) return h.symbol[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        Fail("a code that is not in the table");
        return -1;
    }

    // 0: complete; > 0: incomplete; < 0: over-subscribed.
    static int Build(Huffman& h, const short* length, int n) {
        h.count.fill(0);
        for (int s = 0; s < n; ++s) h.count[length[s]]++;
        if (h.count[0] == n) return 0;
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            left <<= 1;
            left -= h.count[len];
            if (left < 0) return left;
        }
        std::array<short, 16> offs{};
        for (int len = 1; len < 15; ++len) offs[len + 1] = offs[len] + h.count[len];
        for (int s = 0; s < n; ++s)
            if (length[s] != 0) h.symbol[offs[length[s]]++] = static_cast<short>(s);
        return left;
    }

    void Codes(const Huffman& lencode, const Huffman& distcode) {
        static const short lbase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                        15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const short lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const short dbase[30] = {
            1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
            193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const short dext[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int symbol = Decode(lencode);
            if (failed_) return;
            if (symbol < 256) {
                if (!Put(static_cast<std::uint8_t>(symbol))) return;
                continue;
            }
            if (symbol == 256) return;
            symbol -= 257;
            if (symbol >= 29) return Fail("a length code out of range");
            int len = lbase[symbol] + Bits(lext[symbol]);
            symbol = Decode(distcode);
            if (failed_) return;
            if (symbol >= 30) return Fail("a distance code out of range");
            std::size_t dist = static_cast<std::size_t>(dbase[symbol] + Bits(dext[symbol]));
            if (failed_) return;
            if (dist > out_->size()) return Fail("a distance before the start of the data");
            for (int i = 0; i < len; ++i)
                if (!Put((*out_)[out_->size() - dist])) return;
        }
    }

    void Fixed() {
        static const std::pair<Huffman, Huffman> tables = [] {
            std::pair<Huffman, Huffman> t;
            short lengths[288];
            int s = 0;
            for (; s < 144; ++s) lengths[s] = 8;
            for (; s < 256; ++s) lengths[s] = 9;
            for (; s < 280; ++s) lengths[s] = 7;
            for (; s < 288; ++s) lengths[s] = 8;
            Build(t.first, lengths, 288);
            for (s = 0; s < 30; ++s) lengths[s] = 5;
            Build(t.second, lengths, 30);
            return t;
        }();
        Codes(tables.first, tables.second);
    }

    void Dynamic() {
        static const short order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                        11, 4,  12, 3, 13, 2, 14, 1, 15};
        int nlen = Bits(5) + 257;
        int ndist = Bits(5) + 1;
        int ncode = Bits(4) + 4;
        if (failed_) return;
        if (nlen > 286 || ndist > 30) return Fail("a block with too many codes");
        short lengths[320] = {};
        for (int i = 0; i < ncode; ++i) lengths[order[i]] = static_cast<short>(Bits(3));
        if (failed_) return;
        Huffman lencode, distcode;
        if (Build(lencode, lengths, 19) != 0) return Fail("an incomplete code-length table");
        int index = 0;
        while (index < nlen + ndist) {
            int symbol = Decode(lencode);
            if (failed_) return;
            if (symbol < 16) {
                lengths[index++] = static_cast<short>(symbol);
                continue;
            }
            short len = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (index == 0) return Fail("a repeat with nothing before it");
                len = lengths[index - 1];
                repeat = 3 + Bits(2);
            } else if (symbol == 17) {
                repeat = 3 + Bits(3);
            } else {
                repeat = 11 + Bits(7);
            }
            if (failed_) return;
            if (index + repeat > nlen + ndist) return Fail("code lengths run past the table");
            while (repeat--) lengths[index++] = len;
        }
        if (lengths[256] == 0) return Fail("a block without an end code");
        int err = Build(lencode, lengths, nlen);
        if (err < 0 || (err > 0 && nlen - lencode.count[0] != 1))
            return Fail("a damaged literal/length table");
        err = Build(distcode, lengths + nlen, ndist);
        if (err < 0 || (err > 0 && ndist - distcode.count[0] != 1))
            return Fail("a damaged distance table");
        Codes(lencode, distcode);
    }

    const std::uint8_t* in_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int bitBuffer_ = 0;
    int bitCount_ = 0;
    std::size_t maxOut_;
    std::vector<std::uint8_t>* out_ = nullptr;
    bool failed_ = false;
    std::string error_;
};

bool Unzlib(const std::vector<std::uint8_t>& in, std::size_t expected,
            std::vector<std::uint8_t>& out, std::string& error) {
    if (in.size() < 6) {
        error = "no picture data";
        return false;
    }
    unsigned cmf = in[0], flg = in[1];
    if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20)) {
        error = "the picture data is not a zlib stream";
        return false;
    }
    out.reserve(expected);
    Inflater inflater(in.data() + 2, in.size() - 2, expected);
    if (!inflater.Run(out, error)) return false;
    std::size_t end = 2 + inflater.used();
    if (end + 4 > in.size()) {
        error = "the picture data lacks its checksum";
        return false;
    }
    if (ReadU32(in.data() + end) != Adler32(out.data(), out.size())) {
        error = "the picture data fails its checksum";
        return false;
    }
    if (out.size() != expected) {
        error = "the picture data is shorter than its size needs";
        return false;
    }
    return true;
}

// ---- PNG -------------------------------------------------------------------

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

struct Header {
    int width = 0, height = 0, depth = 0, colorType = 0, interlace = 0;
    int channels() const {
        switch (colorType) {
            case 0:
                return 1;
            case 2:
                return 3;
            case 3:
                return 1;
            case 4:
                return 2;
            default:
                return 4;
        }
    }
    std::size_t RowBytes(int w) const {
        return (static_cast<std::size_t>(w) * channels() * depth + 7) / 8;
    }
};

bool DepthAllowed(int colorType, int depth) {
    switch (colorType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

struct Pass {
    int x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 0, 1, 1};

int PassSize(int full, int start, int step) {
    return full > start ? (full - start + step - 1) / step : 0;
}

std::uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = p > a ? p - a : a - p;
    int pb = p > b ? p - b : b - p;
    int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    if (pb <= pc) return static_cast<std::uint8_t>(b);
    return static_cast<std::uint8_t>(c);
}

// Undoes the row filters of one pass in place; false for an unknown filter.
bool Unfilter(std::uint8_t* data, int rows, std::size_t rowBytes, int bpp) {
    std::uint8_t* prev = nullptr;
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* row = data + y * (rowBytes + 1);
        int filter = row[0];
        std::uint8_t* cur = row + 1;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            int a = i >= static_cast<std::size_t>(bpp) ? cur[i - bpp] : 0;
            int b = prev ? prev[i] : 0;
            int c = (prev && i >= static_cast<std::size_t>(bpp)) ? prev[i - bpp] : 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    cur[i] = static_cast<std::uint8_t>(cur[i] + a);
                    break;
                case 2:
                    cur[i] = static_cast<std::uint8_t>(cur[i] + b);
                    break;
                case 3:
                    cur[i] = static_cast<std::uint8_t>(cur[i] + ((a + b) >> 1));
                    break;
                case 4:
                    cur[i] = static_cast<std::uint8_t>(cur[i] + Paeth(a, b, c));
                    break;
                default:
                    return false;
            }
        }
        prev = cur;
    }
    return true;
}

struct Palette {
    std::vector<std::array<std::uint8_t, 4>> entries;
    bool hasKey = false;
    std::uint16_t key[3] = {0, 0, 0};  // transparent grey or RGB (full depth)
};

// Sample `index` of a row at the header's depth.
std::uint16_t Sample(const std::uint8_t* row, std::size_t index, int depth) {
    switch (depth) {
        case 16:
            return static_cast<std::uint16_t>((row[index * 2] << 8) | row[index * 2 + 1]);
        case 8:
            return row[index];
        default: {
            std::size_t bit = index * depth;
            int shift = 8 - depth - static_cast<int>(bit % 8);
            return static_cast<std::uint16_t>((row[bit / 8] >> shift) & ((1 << depth) - 1));
        }
    }
}

std::uint8_t To8(std::uint16_t v, int depth) {
    if (depth == 16) return static_cast<std::uint8_t>(v >> 8);
    if (depth == 8) return static_cast<std::uint8_t>(v);
    return static_cast<std::uint8_t>(v * 255 / ((1 << depth) - 1));
}

bool StorePass(const Header& h, const Palette& pal, const std::uint8_t* data, const Pass& pass,
               Pixels& out, std::string& error) {
    int pw = PassSize(h.width, pass.x0, pass.dx);
    int ph = PassSize(h.height, pass.y0, pass.dy);
    std::size_t rowBytes = h.RowBytes(pw);
    int ch = h.channels();
    for (int y = 0; y < ph; ++y) {
        const std::uint8_t* row = data + y * (rowBytes + 1) + 1;
        for (int x = 0; x < pw; ++x) {
            std::size_t at = (static_cast<std::size_t>(pass.y0 + y * pass.dy) * h.width +
                              (pass.x0 + x * pass.dx)) *
                             4;
            std::uint8_t* px = &out.rgba[at];
            std::size_t s = static_cast<std::size_t>(x) * ch;
            switch (h.colorType) {
                case 0: {
                    std::uint16_t g = Sample(row, s, h.depth);
                    px[0] = px[1] = px[2] = To8(g, h.depth);
                    px[3] = (pal.hasKey && g == pal.key[0]) ? 0 : 255;
                    break;
                }
                case 2: {
                    std::uint16_t r = Sample(row, s, h.depth), g = Sample(row, s + 1, h.depth),
                                  b = Sample(row, s + 2, h.depth);
                    px[0] = To8(r, h.depth);
                    px[1] = To8(g, h.depth);
                    px[2] = To8(b, h.depth);
                    bool key = pal.hasKey && r == pal.key[0] && g == pal.key[1] && b == pal.key[2];
                    px[3] = key ? 0 : 255;
                    break;
                }
                case 3: {
                    std::uint16_t i = Sample(row, s, h.depth);
                    if (i >= pal.entries.size()) {
                        error = "a palette index past the palette";
                        return false;
                    }
                    std::memcpy(px, pal.entries[i].data(), 4);
                    break;
                }
                case 4:
                    px[0] = px[1] = px[2] = To8(Sample(row, s, h.depth), h.depth);
                    px[3] = To8(Sample(row, s + 1, h.depth), h.depth);
                    break;
                default:
                    for (int c = 0; c < 4; ++c) px[c] = To8(Sample(row, s + c, h.depth), h.depth);
                    break;
            }
        }
    }
    return true;
}

std::optional<Pixels> Refuse(std::string* error, const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
}

void AppendU32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

void AppendChunk(std::string& out, const char* type, const std::string& data) {
    AppendU32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    AppendU32(out, Crc32(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
}

}  // namespace

bool LooksLikePng(std::string_view bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

std::optional<Pixels> DecodePng(std::string_view bytes, std::string* error, DecodeLimits limits) {
    if (!LooksLikePng(bytes)) return Refuse(error, "not a PNG picture");
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t size = bytes.size(), pos = 8;
    Header h;
    Palette pal;
    std::vector<std::uint8_t> compressed;
    bool haveHeader = false, ended = false;
    while (!ended) {
        if (pos + 12 > size) return Refuse(error, "the picture ends before its last chunk");
        std::uint32_t len = ReadU32(p + pos);
        if (len > 0x7fffffffu || len > size - pos - 12)
            return Refuse(error, "a chunk longer than the picture");
        const std::uint8_t* type = p + pos + 4;
        const std::uint8_t* data = p + pos + 8;
        if (ReadU32(data + len) != Crc32(type, len + 4))
            return Refuse(error, "a chunk fails its checksum");
        std::string name(reinterpret_cast<const char*>(type), 4);
        if (!haveHeader && name != "IHDR") return Refuse(error, "the picture has no header first");
        if (name == "IHDR") {
            if (haveHeader || len != 13) return Refuse(error, "a damaged picture header");
            std::uint32_t w = ReadU32(data), hh = ReadU32(data + 4);
            h.depth = data[8];
            h.colorType = data[9];
            h.interlace = data[12];
            if (w == 0 || hh == 0) return Refuse(error, "a picture without pixels");
            if (w > static_cast<std::uint32_t>(limits.maxSide) ||
                hh > static_cast<std::uint32_t>(limits.maxSide) ||
                static_cast<std::uint64_t>(w) * hh > limits.maxPixels)
                return Refuse(error, "the picture is larger than allowed");
            h.width = static_cast<int>(w);
            h.height = static_cast<int>(hh);
            if (!DepthAllowed(h.colorType, h.depth) || data[10] != 0 || data[11] != 0 ||
                h.interlace > 1)
                return Refuse(error, "a picture format this decoder does not know");
            haveHeader = true;
        } else if (name == "PLTE") {
            if (len % 3 != 0 || len == 0 || len > 768 || !compressed.empty())
                return Refuse(error, "a damaged palette");
            pal.entries.clear();
            for (std::uint32_t i = 0; i < len; i += 3)
                pal.entries.push_back({data[i], data[i + 1], data[i + 2], 255});
        } else if (name == "tRNS") {
            if (h.colorType == 3) {
                if (len > pal.entries.size()) return Refuse(error, "a damaged transparency");
                for (std::uint32_t i = 0; i < len; ++i) pal.entries[i][3] = data[i];
            } else if (h.colorType == 0 && len == 2) {
                pal.hasKey = true;
                pal.key[0] = static_cast<std::uint16_t>((data[0] << 8) | data[1]);
            } else if (h.colorType == 2 && len == 6) {
                pal.hasKey = true;
                for (int c = 0; c < 3; ++c)
                    pal.key[c] = static_cast<std::uint16_t>((data[c * 2] << 8) | data[c * 2 + 1]);
            } else {
                return Refuse(error, "a damaged transparency");
            }
        } else if (name == "IDAT") {
            compressed.insert(compressed.end(), data, data + len);
        } else if (name == "IEND") {
            ended = true;
        } else if ((type[0] & 0x20) == 0) {
            return Refuse(error, "a picture with a part this decoder does not know");
        }
        pos += 12 + len;
    }
    if (h.colorType == 3 && pal.entries.empty())
        return Refuse(error, "a palette picture without palette");

    std::vector<Pass> passes;
    if (h.interlace)
        passes.assign(std::begin(kAdam7), std::end(kAdam7));
    else
        passes.push_back(kWhole);
    std::size_t expected = 0;
    for (const Pass& pass : passes) {
        int pw = PassSize(h.width, pass.x0, pass.dx), ph = PassSize(h.height, pass.y0, pass.dy);
        if (pw > 0 && ph > 0) expected += static_cast<std::size_t>(ph) * (h.RowBytes(pw) + 1);
    }
    std::vector<std::uint8_t> raw;
    std::string why;
    if (!Unzlib(compressed, expected, raw, why)) return Refuse(error, why);

    Pixels out;
    out.width = h.width;
    out.height = h.height;
    out.rgba.assign(static_cast<std::size_t>(h.width) * h.height * 4, 0);
    int bpp = std::max(1, h.channels() * h.depth / 8);
    std::size_t offset = 0;
    for (const Pass& pass : passes) {
        int pw = PassSize(h.width, pass.x0, pass.dx), ph = PassSize(h.height, pass.y0, pass.dy);
        if (pw == 0 || ph == 0) continue;
        std::size_t rowBytes = h.RowBytes(pw);
        if (!Unfilter(raw.data() + offset, ph, rowBytes, bpp))
            return Refuse(error, "a row with an unknown filter");
        if (!StorePass(h, pal, raw.data() + offset, pass, out, why)) return Refuse(error, why);
        offset += static_cast<std::size_t>(ph) * (rowBytes + 1);
    }
    return out;
}

std::string EncodePng(const Pixels& pixels) {
    if (pixels.empty() ||
        pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
        return "";
    std::string raw;
    std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    raw.reserve((rowBytes + 1) * pixels.height);
    for (int y = 0; y < pixels.height; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(pixels.rgba.data()) + y * rowBytes, rowBytes);
    }
    std::string z = {'\x78', '\x01'};
    std::size_t at = 0;
    do {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        bool last = at + n == raw.size();
        z.push_back(last ? '\x01' : '\x00');
        z.push_back(static_cast<char>(n & 0xff));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xff));
        z.push_back(static_cast<char>((~n >> 8) & 0xff));
        z.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    std::string adler;
    AppendU32(adler, Adler32(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
    z += adler;

    std::string header;
    AppendU32(header, static_cast<std::uint32_t>(pixels.width));
    AppendU32(header, static_cast<std::uint32_t>(pixels.height));
    header += std::string("\x08\x06\x00\x00\x00", 5);

    std::string out(reinterpret_cast<const char*>(kSignature), 8);
    AppendChunk(out, "IHDR", header);
    AppendChunk(out, "IDAT", z);
    AppendChunk(out, "IEND", "");
    return out;
}

}  // namespace pictures
