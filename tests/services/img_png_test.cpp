// The picture loader's PNG decoder and encoder: every standard kind of PNG
// decodes to the pixels it holds, damaged or hostile files are refused with a
// reason, and what the encoder writes decodes back unchanged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/IMGLoaderPng.h"

namespace {

// Gathers six bits per character and emits a byte as soon as eight are waiting; "iVBO" is 34, 21,
// 1, 14 and comes out as 89 50 4e, the start of the PNG signature. Characters outside the
// alphabet, the "=" padding among them, are skipped, and fewer than eight bits left at the end are
// dropped.
std::string FromBase64(std::string_view text) {
    std::string out;
    int value = 0, bits = 0;
    for (char c : text) {
        int d = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (d < 0) continue;
        value = (value << 6) | d;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xff));
        }
    }
    return out;
}

// Reads two digits per byte, so "ff" becomes 255. The bound i + 1 leaves out an odd last digit,
// and empty text gives an empty string.
std::string FromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// The expected pixels take eight hex digits each, red, green, blue, alpha, row by row from the
// top: the 3 x 1 picture has 24 digits. The name becomes part of a test name, so it has to be
// unique and keep to letters, digits and underscores.
struct PngCase {
    const char* name;
    const char* base64;
    int width, height;
    const char* rgbaHex;
};

// Made by an independent encoder (Python's zlib): fixed, dynamic and stored
// deflate blocks, every row filter, palettes with transparency, packed and
// 16-bit samples, an interlaced picture.
const PngCase kCases[] = {
    // clang-format off
    {"rgba8_filters", "iVBORw0KGgoAAAANSUhEUgAAAAcAAAAFCAYAAACJmvbYAAAAnElEQVR42gGRAG7/AIK3Du5/GlA5vvB+wjR/Bm7Qj13HUSRH40BDAAIBa25UVSkyERPJxF8wrlQQvD/PTVVQeox4BLTv1QI28KKcxn0eo1pqRT6wCDCTzdVDk+PrA5TiN5vGA0fjYrbylwkvHs/OD+72QWXwIpggtGT8jS0m/YMEQDg/4mX9ThRHRge3m+vy9jXYUZZ/v7G6fKTGBzSbQ7n00rKNAAAAAElFTkSuQmCC", 7, 5,
     "82b70eee7f1a5039bef07ec2347f066ed08f5dc7512447e3404300026b6e545594a065685d64c4980bb8d4544a8721a99a01ad219eb59cf6a15ef6f15a1d830bb7ce09d6bbc004e7175c643c7decb0b580ec37bc9712dd2e6aaeb94bae8d2f9fa29c5a284c9ef7521829cf1079b080e9d74a1c10fcab6a4243d33656debe4c1ed79648e856e8f9a2f58c95f0"},
    {"rgb8_gradient", "iVBORw0KGgoAAAANSUhEUgAAABAAAAADCAIAAAAV0xgDAAAARUlEQVR42pXLIQ6AIABA0T/HRmMWG41Gs9FsNrcfaDYa97+A8wa6vfoCsP6xIBgx4YYZC1bcseGBJ17Y8caBM7yBCOmjB9f0Cl5U8ufiAAAAAElFTkSuQmCC", 16, 3,
     "000000ff100000ff200000ff300000ff400000ff500000ff600000ff700000ff800000ff900000ffa00000ffb00000ffc00000ffd00000ffe00000fff00000ff005000ff105007ff20500eff305015ff40501cff505023ff60502aff705031ff805038ff90503fffa05046ffb0504dffc05054ffd0505bffe05062fff05069ff00a000ff10a00eff20a01cff30a02aff40a038ff50a046ff60a054ff70a062ff80a070ff90a07effa0a08cffb0a09affc0a0a8ffd0a0b6ffe0a0c4fff0a0d2ff"},
    {"rgb8_key", "iVBORw0KGgoAAAANSUhEUgAAAAMAAAABCAIAAACUgoPjAAAABnRSTlMACgAUAB7FNin/AAAAEElEQVR42mPgEpFjZGIGkgACVgB/P6fbrAAAAABJRU5ErkJggg==", 3, 1,
     "0a141e00010203ff0a141e00"},
    {"palette2_trns", "iVBORw0KGgoAAAANSUhEUgAAAAUAAAACAgMAAADtBP7OAAAADFBMVEX/AAAA/wAAAP8JCQlccX6GAAAAA3RSTlP/gAB/bWh4AAAADklEQVR42mOQdmB8IgMAA3QBXYyLTIsAAAAASUVORK5CYII=", 5, 2,
     "ff0000ff00ff00800000ff00090909ff00ff0080090909ff0000ff0000ff0080ff0000ffff0000ff"},
    {"grey1", "iVBORw0KGgoAAAANSUhEUgAAAAoAAAACAQAAAABJGnB9AAAADklEQVR42mPY2MAUdwAABv0CUiXqnXAAAAAASUVORK5CYII=", 10, 2,
     "ffffffff000000ffffffffffffffffff000000ff000000ff000000ffffffffffffffffff000000ff000000ff000000ff000000ff000000ffffffffffffffffffffffffffffffffff000000ffffffffff"},
    {"grey16", "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACEAAAAADoj+WFAAAAFklEQVR42mMWMvn2tLGRsYGh4f/qcwApzwagvnobGgAAAABJRU5ErkJggg==", 3, 2,
     "121212ffffffffff000000ff808080ff000000ffabababff"},
    {"greyalpha_stored", "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAQAAADYv8WvAAAAFUlEQVR4AQEKAPX/AAUGBwgAyGQA/wYTAkY/Fei6AAAAAElFTkSuQmCC", 2, 2,
     "0505050607070708c8c8c864000000ff"},
    {"rgba16", "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABEAYAAACksqPJAAAAGUlEQVR42mNkZGJmYWVj5/j37+/v6qof3wAhsQb97DPbbQAAAABJRU5ErkJggg==", 2, 1,
     "01030507ff0080ff"},
    {"interlaced_rgb8", "iVBORw0KGgoAAAANSUhEUgAAAAUAAAAGCAIAAAHznvOKAAAAcUlEQVR42gFmAJn/AM5LOQAgthEA8XNU7rPCAK1cLQGiXPcAtrKMWOa6Zbn0AMFb//uLuAGw0bP7d6ICa3OFuMp/AJy6j/iHlq5bBfKApoztkwGQKNXHr8UzN8rH0/gfe7kClECkaCkZRYBt6d62KtSCTgk06Cc7swcAAAAASUVORK5CYII=", 5, 6,
     "ce4b39ffc15bffffad5c2dfffb8bb8ff20b611ff9cba8ffff88796ffae5b05fff280a6ff8ced93ffb6b28cffb0d1b3ff58e6baffab4855ff65b9f4ff9028d5ff57d79aff8a0e64ff51e15cff705c15fff17354ff1b4438ffa25cf7ff6312d4ffeeb3c2ff246879ffbf00b3ffcf8ed1ff3abf12ff9a3097ff"},
    // clang-format on
};

// Adds nothing to the base fixture; it exists so that each row of kCases can be handed to the test
// as its parameter.
class PngDecodeTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngDecodeTest, GivesThePixelsOfThePicture) {
    const PngCase& c = GetParam();
    std::string error;
    auto pixels = pictures::DecodePng(FromBase64(c.base64), &error);
    // Stops here on a refusal, because the lines below dereference the result.
    ASSERT_TRUE(pixels) << error;
    EXPECT_EQ(pixels->width, c.width);
    EXPECT_EQ(pixels->height, c.height);
    std::string expected = FromHex(c.rgbaHex);
    // The sizes are compared first, so a wrong byte count fails as two plain numbers instead of
    // two long unreadable strings.
    ASSERT_EQ(pixels->rgba.size(), expected.size());
    EXPECT_EQ(std::string(pixels->rgba.begin(), pixels->rgba.end()), expected);
}

// Makes one test for each row of kCases, with the row's name as its suffix, so a new row needs no
// further code and a failure names the kind of PNG.
INSTANTIATE_TEST_SUITE_P(Kinds, PngDecodeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Green holds the column and blue the row, while red and alpha alternate, so swapped axes, shifted
// rows or mixed channels all change the bytes. Pixel (0,0) is 5, 0, 0, 128 and pixel (1,0) is 250,
// 1, 0, 255. Columns above 255 wrap, since a channel has eight bits: column 256 gets green 0
// again.
pictures::Pixels Checker(int w, int h) {
    pictures::Pixels p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool on = (x + y) % 2;
            p.rgba.insert(p.rgba.end(), {std::uint8_t(on ? 250 : 5), std::uint8_t(x),
                                         std::uint8_t(y), std::uint8_t(on ? 255 : 128)});
        }
    return p;
}

// A row of the widest picture is 300 x 4 bytes and a filter byte, 1201 in all; 60 rows make 72060
// bytes, which no longer fit one block. The 1 x 1 picture covers the smallest size.
TEST(PngEncode, WrittenPicturesReadBackUnchanged) {
    // 300 x 60 needs more than one stored block (65535 bytes each).
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {300, 60}}) {
        pictures::Pixels in = Checker(w, h);
        std::string png = pictures::EncodePng(in);
        ASSERT_TRUE(pictures::LooksLikePng(png));
        std::string error;
        auto out = pictures::DecodePng(png, &error);
        ASSERT_TRUE(out) << error;
        EXPECT_EQ(out->width, w);
        EXPECT_EQ(out->height, h);
        EXPECT_EQ(out->rgba, in.rgba);
    }
}

// A 4 x 4 picture needs 64 bytes and is left with 63. The encoder answers with an empty string and
// no reason, so a caller has to test for that; a default-made picture gets the same answer.
TEST(PngEncode, RefusesPixelsThatDoNotMatchTheSize) {
    pictures::Pixels p = Checker(4, 4);
    p.rgba.pop_back();
    EXPECT_EQ(pictures::EncodePng(p), "");
    EXPECT_EQ(pictures::EncodePng(pictures::Pixels{}), "");
}

// The reason is a piece of text the error must contain. An empty one is found in every message, so
// such a row asks only for a refusal with some message.
struct BadCase {
    const char* name;
    std::string bytes;
    const char* reason;
};

// Overwrites one byte of a freshly encoded 4 x 4 picture and leaves the checksums as they were.
// The position must lie inside the file.
std::string Damaged(size_t at, char value) {
    std::string png = pictures::EncodePng(Checker(4, 4));
    png[at] = value;
    return png;
}

std::vector<BadCase> BadCases() {
    std::string good = pictures::EncodePng(Checker(4, 4));
    // The JPEG bytes need their length of 10 spelled out because they contain a zero. The
    // signature takes 8 bytes, IHDR's length and type 8 more and its data 13, so bytes 29 to 32
    // are its checksum and 30 falls in it. IEND fills the last 12 bytes and the checksum before it
    // 4, so size - 20 is still chunk data.
    return {
        {"jpeg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10), "not a PNG"},
        {"empty", "", "not a PNG"},
        {"truncated", good.substr(0, good.size() - 20), ""},
        {"chunk_checksum", Damaged(30, 'x'), "checksum"},
        {"data_checksum", Damaged(good.size() - 20, '\x7f'), ""},
        {"signature_only", good.substr(0, 8), "ends before"},
    };
}

TEST(PngDecode, RefusesDamagedAndHostileFiles) {
    for (const BadCase& c : BadCases()) {
        std::string error;
        EXPECT_FALSE(pictures::DecodePng(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// The picture has 50 x 40 = 2000 pixels. Each limit is tried alone, one below what the picture
// needs: side 49 against the width of 50, then 1999 pixels. With exactly 2000 it decodes, so the
// pixel limit is inclusive.
TEST(PngDecode, RefusesPicturesLargerThanTheLimits) {
    std::string png = pictures::EncodePng(Checker(50, 40));
    std::string error;
    pictures::DecodeLimits narrow;
    narrow.maxSide = 49;
    EXPECT_FALSE(pictures::DecodePng(png, &error, narrow));
    EXPECT_NE(error.find("larger than allowed"), std::string::npos);
    pictures::DecodeLimits few;
    few.maxPixels = 1999;
    EXPECT_FALSE(pictures::DecodePng(png, &error, few));
    few.maxPixels = 2000;
    EXPECT_TRUE(pictures::DecodePng(png, &error, few)) << error;
}

}  // namespace

namespace {

// Bit-by-bit CRC-32 as PNG uses it: start with all ones, fold in each byte from its low end,
// invert at the finish. The four letters IEND give 0xae426082. The loop variable is unsigned
// because a negative char would also flip the upper 24 bits.
std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// Gives every whole chunk its right checksum again, so that damage inside the
// compressed data reaches the inflater.
void FixChecksums(std::string& png) {
    // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and
    // 4 of checksum, hence 12 + len per step.
    size_t at = 8;
    while (at + 12 <= png.size()) {
        auto u = [&png](size_t i) { return static_cast<unsigned char>(png[i]); };
        std::uint32_t len = (u(at) << 24) | (u(at + 1) << 16) | (u(at + 2) << 8) | u(at + 3);
        // Compares with the room left, which the loop condition keeps from going below zero,
        // instead of adding to a length that may be huge. A length past the end stops the repair,
        // and later chunks keep their old checksums.
        if (len > png.size() - at - 12) return;
        // The checksum covers the type and the data but not the length, so it starts at at + 4 and
        // spans len + 4 bytes.
        std::uint32_t crc = Crc(png.substr(at + 4, len + 4));
        // Written high byte first, as PNG stores its numbers: i = 0 takes the top eight bits.
        for (int i = 0; i < 4; ++i) png[at + 8 + len + i] = static_cast<char>(crc >> (24 - 8 * i));
        at += 12 + len;
    }
}

// Damaged copies of good pictures (flipped bytes, cut ends, grown lengths,
// with and without checksums made right again) are decoded or refused, never
// read out of bounds: thousands of seeded mutations of every kind above.
TEST(PngDecode, DamagedPicturesAreRefusedOrDecodedNeverOverrun) {
    // The start value is fixed, so a run repeats the same sequence of numbers. It must not be
    // zero, since this shift-and-xor generator would then give zero for ever.
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<std::string> seeds;
    for (const PngCase& c : kCases) seeds.push_back(FromBase64(c.base64));
    seeds.push_back(pictures::EncodePng(Checker(30, 20)));
    int decoded = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string png = seeds[next() % seeds.size()];
        int edits = 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits; ++e) {
            // Picks a place behind the signature, so that the damage is not simply answered with
            // "not a PNG".
            size_t at = 8 + next() % (png.size() - 8);
            switch (next() % 3) {
                case 0:
                    png[at] = static_cast<char>(next());
                    break;
                case 1:
                    png.resize(at);
                    break;
                default:
                    png.insert(at, std::string(1 + next() % 8, static_cast<char>(next())));
            }
            // A cut at 8 leaves the bare signature, and the next edit would then take a remainder
            // by zero.
            if (png.size() <= 8) break;
        }
        // Odd rounds get their checksums repaired. Without that, much of the damage would be
        // caught at the checksum and seldom reach the code behind it.
        if (round % 2) FixChecksums(png);
        std::string error;
        auto pixels = pictures::DecodePng(png, &error);
        if (pixels) {
            ++decoded;
            EXPECT_EQ(pixels->rgba.size(), static_cast<size_t>(pixels->width) * pixels->height * 4);
        } else {
            ++refused;
            EXPECT_FALSE(error.empty());
        }
    }
    // Guards against a decoder that lets nearly everything through: more than half of the rounds
    // have to end in a refusal.
    EXPECT_GT(refused, 2000);
    EXPECT_EQ(decoded + refused, 4000);
}

}  // namespace
