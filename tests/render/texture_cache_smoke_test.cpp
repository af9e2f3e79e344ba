// Textures by name on a real GL context: recipes, picture files (found in the
// search folders, loaded again when they change) and the white stand-in.
#include <gtest/gtest.h>

#include <filesystem>

#include "display_fixture.h"
#include "engine/Log.h"
#include "render/Screenshot.h"
#include "render/TextureCache.h"

using namespace render;
namespace fs = std::filesystem;

using RenderSmoke_Textures = DisplayTest;

TEST_F(RenderSmoke_Textures, RecipesFilesAndTheWhiteStandIn) {
    fs::path dir = fs::path(TT_BINARY_DIR) / "artefacts" / "texture_cache_test";
    fs::create_directories(dir);
    Image small(4, 2);
    small.Fill({1, 0, 0, 1});
    ASSERT_TRUE(SavePng(small, (dir / "avatar.png").string()));

    TextureCache cache;
    cache.AddSearchFolder(dir.string());
    EXPECT_EQ(cache.Get("table/3").width, 512);     // a recipe
    const GpuTexture& photo = cache.Get("avatar");  // found as avatar.png in the folder
    EXPECT_EQ(photo.width, 4);
    EXPECT_EQ(photo.height, 2);
    EXPECT_NE(photo.id, 0u);

    engine::log::Capture capture;
    const GpuTexture& missing = cache.Get("nothing/here");
    EXPECT_EQ(missing.width, 4);  // white stand-in
    cache.Get("nothing/here");
    int reports = 0;
    for (const std::string& l : capture.lines())
        reports += l.find("nothing/here") != std::string::npos;
    EXPECT_EQ(reports, 1);  // said once, not every frame

    // A new picture under the same name is picked up after the recheck interval.
    Image large(8, 8);
    large.Fill({0, 0, 1, 1});
    ASSERT_TRUE(SavePng(large, (dir / "avatar.png").string()));
    fs::last_write_time(dir / "avatar.png",
                        fs::last_write_time(dir / "avatar.png") + std::chrono::seconds(2));
    EXPECT_EQ(cache.Get("avatar").width, 4);  // not looked at yet
    for (int i = 0; i < TextureCache::kRecheckFrames; ++i) cache.EndFrame();
    EXPECT_EQ(cache.Get("avatar").width, 8);
}

TEST_F(RenderSmoke_Textures, OverItsBoundDropsTheLongestUndrawnFirstAndMakesThemAgain) {
    // Three pictures of one size; the bound holds two of them.
    Image picture(16, 16);
    picture.Fill({0, 1, 0, 1});
    const std::size_t one = 16 * 16 * 4 * 4 / 3;
    TextureCache cache(one * 2 + one / 2);
    auto draw = [&](const char* key) {
        if (cache.Has(key))
            cache.Get(key);
        else
            cache.Put(key, picture);
    };
    draw("a");
    draw("b");
    cache.EndFrame();  // frame 0 drew two: within the bound
    draw("c");
    cache.EndFrame();  // frame 1: three; "a" and "b" undrawn since frame 0, "a" made first
    EXPECT_FALSE(cache.Has("a"));
    EXPECT_TRUE(cache.Has("b"));
    EXPECT_TRUE(cache.Has("c"));
    EXPECT_EQ(cache.bytes(), one * 2);

    draw("b");
    draw("a");
    cache.EndFrame();  // frame 2: "c" is the one not drawn
    EXPECT_FALSE(cache.Has("c"));
    EXPECT_TRUE(cache.Has("a"));

    // A frame that draws more than the bound keeps all it drew.
    draw("a");
    draw("b");
    draw("c");
    cache.EndFrame();
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.bytes(), one * 3);

    // A recipe that was dropped is made again when next drawn.
    TextureCache none(0);
    none.Get("icon/coin");
    none.EndFrame();
    EXPECT_TRUE(none.Has("icon/coin"));
    none.EndFrame();
    EXPECT_FALSE(none.Has("icon/coin"));
    EXPECT_GT(none.Get("icon/coin").width, 4);
    EXPECT_EQ(none.size(), 1u);
}
