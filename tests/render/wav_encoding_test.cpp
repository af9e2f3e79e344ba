/*
 * Checks the bytes EncodeWav writes: a 44-byte RIFF header, then the samples as 16-bit
 * little-endian values.
 */
#include <gtest/gtest.h>

#include <string>

#include "render/WavEncoding.h"

using namespace render;

TEST(WavEncoding, HeaderDescribesTheSamples) {
    AudioClip c;
    c.sampleRate = 22050;
    c.channels = 2;
    c.samples = {1, -1, 300, -300};
    auto bytes = EncodeWav(c);
    // Four samples of two bytes each make the 8 after the header.
    ASSERT_EQ(bytes.size(), 44u + 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
    auto u32 = [&](int at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    };
    EXPECT_EQ(u32(4), 36 + 8);
    EXPECT_EQ(bytes[22], 2);        // channels
    EXPECT_EQ(u32(24), 22050);      // rate
    // The rate times two channels times two bytes per sample.
    EXPECT_EQ(u32(28), 22050 * 4);  // bytes per second
    EXPECT_EQ(u32(40), 8);          // data size
    EXPECT_EQ(bytes[44 + 4], 300 & 0xff);
    EXPECT_EQ(bytes[44 + 6], static_cast<std::uint8_t>(-300 & 0xff));
}
