// The text cache's keeping and dropping of painted texts (fonts of the
// system, no display needed).
#include <gtest/gtest.h>

#include <vector>

#include "render/TextCache.h"

using namespace render;

namespace {
FontLibrary& Fonts() {
    static FontLibrary fonts;
    return fonts;
}

TextRequest Request(std::string text) {
    TextRequest r;
    r.text = std::move(text);
    r.fontSize = 30;
    r.color = engine::Color::White();
    return r;
}

// A cache that records what its owner was handed and told.
struct Owned {
    explicit Owned(std::size_t bound) : cache(Fonts(), bound) {
        cache.onPaint = [this](std::uint64_t id, const Image& image) {
            handed.push_back(id);
            EXPECT_FALSE(image.empty());
        };
        cache.onEvict = [this](std::uint64_t id) { evicted.push_back(id); };
    }
    TextCache cache;
    std::vector<std::uint64_t> handed, evicted;
};

#define REQUIRE_FONTS() \
    if (!Fonts().available()) GTEST_SKIP() << "no TrueType font on this machine"
}  // namespace

TEST(TextCache, HandsThePixelsToTheOwnerOnceAndKeepsNone) {
    REQUIRE_FONTS();
    Owned o(TextCache::kMaxPixelBytes);
    const TextCache::Entry& e = o.cache.Get(Request("SERVE"));
    EXPECT_TRUE(e.image.empty());
    EXPECT_GT(e.bytes(), 0u);
    EXPECT_EQ(o.cache.Get(Request("SERVE")).id, e.id);
    EXPECT_EQ(o.handed, std::vector<std::uint64_t>{e.id});
    EXPECT_EQ(o.cache.pixelBytes(), e.bytes());

    TextCache ownerless(Fonts());
    EXPECT_FALSE(ownerless.Get(Request("SERVE")).image.empty());
}

TEST(TextCache, OverItsBoundDropsTheLongestUnusedFirstButNeverWhatTheFrameDrew) {
    REQUIRE_FONTS();
    std::size_t one = TextCache(Fonts()).Get(Request("AAAA")).bytes();
    ASSERT_GT(one, 0u);
    // Room for two texts of this size. "AAAA", "BBBB" and "DDDD" are drawn
    // once each in frames 0, 1 and 2; "CCCC" in frames 0 and 2.
    Owned o(one * 2 + one / 2);
    auto a = o.cache.Get(Request("AAAA")).id;
    const TextCache::Entry& cEntry = o.cache.Get(Request("CCCC"));
    auto c = cEntry.id;
    std::size_t cBytes = cEntry.bytes();
    o.cache.EndFrame();  // 2 texts: within the bound
    EXPECT_TRUE(o.evicted.empty());
    auto b = o.cache.Get(Request("BBBB")).id;
    o.cache.EndFrame();  // 3: "AAAA" and "CCCC" unused since frame 0, "AAAA" painted first
    EXPECT_EQ(o.evicted, std::vector<std::uint64_t>{a});
    o.cache.Get(Request("CCCC"));
    const TextCache::Entry& dEntry = o.cache.Get(Request("DDDD"));
    auto d = dEntry.id;
    std::size_t dBytes = dEntry.bytes();
    o.cache.EndFrame();  // 3 again: "BBBB" is the one not drawn in this frame
    EXPECT_EQ(o.evicted, (std::vector<std::uint64_t>{a, b}));
    EXPECT_TRUE(o.cache.Has(Request("CCCC")));
    EXPECT_TRUE(o.cache.Has(Request("DDDD")));
    EXPECT_EQ(o.cache.pixelBytes(), cBytes + dBytes);

    // A frame that draws more than the bound keeps all it drew and drops the rest.
    o.cache.Get(Request("EEEE"));
    o.cache.Get(Request("FFFF"));
    o.cache.Get(Request("GGGG"));
    o.cache.EndFrame();
    EXPECT_EQ(o.evicted, (std::vector<std::uint64_t>{a, b, c, d}));
    EXPECT_EQ(o.cache.size(), 3u);
}

TEST(TextCache, DropsWhatWasNotDrawnForItsKeepingTime) {
    REQUIRE_FONTS();
    Owned o(TextCache::kMaxPixelBytes);
    auto id = o.cache.Get(Request("GREAT")).id;
    for (std::uint64_t f = 0; f < TextCache::kKeepFrames; ++f) o.cache.EndFrame();
    EXPECT_TRUE(o.evicted.empty());
    o.cache.EndFrame();
    EXPECT_EQ(o.evicted, std::vector<std::uint64_t>{id});
    EXPECT_EQ(o.cache.size(), 0u);
    EXPECT_EQ(o.cache.pixelBytes(), 0u);
}

TEST(FontLibrary, KeepsAtMostItsBoundOpenClosingTheLongestUnused) {
    REQUIRE_FONTS();
    FontLibrary fonts;
    // Sizes 10, 11, ... one after the other, as a growing text asks for them;
    // size 10 is asked for again after the others.
    const int count = static_cast<int>(FontLibrary::kMaxOpen) + 3;
    for (int i = 0; i < count; ++i) ASSERT_NE(fonts.Get(false, false, 10 + i), nullptr);
    fonts.Get(false, false, 10);
    EXPECT_EQ(fonts.openCount(), static_cast<std::size_t>(count));  // nothing closes mid-frame
    fonts.EndFrame();
    EXPECT_EQ(fonts.openCount(), FontLibrary::kMaxOpen);
    EXPECT_TRUE(fonts.IsOpen(false, false, 10));
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(fonts.IsOpen(false, false, 10 + i)) << 10 + i;
    for (int i = 4; i < count; ++i) EXPECT_TRUE(fonts.IsOpen(false, false, 10 + i)) << 10 + i;
    // A closed size opens again when asked for.
    EXPECT_NE(fonts.Get(false, false, 11), nullptr);
}
