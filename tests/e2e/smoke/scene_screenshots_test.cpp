// A windowed run of the real game under a virtual display: Splash, Loading,
// Menu and a match, one screenshot each. Every picture must show something,
// and the match picture must show the table, the net, both rackets and the
// ball where the match camera puts them (the `state` answer says where).

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace {

namespace fs = std::filesystem;

// One sample of a picture, each channel from 0 to 255 as read from 8-bit data.
struct Pixel {
    int r = 0, g = 0, b = 0;
    // The weights add up to 1, so white gives 255, while pure blue gives only about 29.
    float luminance() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

// Owns the surface it loads and frees it at the end. Check ok() before anything else: the size and
// pixel methods read through the pointer without a test.
class Picture {
  public:
    explicit Picture(const std::string& path) : surface_(IMG_Load(path.c_str())) {
        if (surface_) {
            // At() reads three bytes per pixel as red, green, blue, so whatever layout the PNG had
            // is converted first. If the load or the conversion fails, the pointer stays null and
            // ok() is false.
            SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGB24, 0);
            SDL_FreeSurface(surface_);
            surface_ = rgb;
        }
    }
    ~Picture() { SDL_FreeSurface(surface_); }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

    // A point of the 1280x720 reference space (origin lower left).
    Pixel At(float refX, float refY) const {
        int x = static_cast<int>(refX * width() / 1280.f);
        // Picture rows count downwards while the reference space counts upwards, hence the flip.
        // In a 720-row picture refY 0 is row 719 and refY 719 is row 0; refY 720 would be row -1,
        // which the clamp below brings back to 0.
        int y = height() - 1 - static_cast<int>(refY * height() / 720.f);
        x = std::clamp(x, 0, width() - 1);
        y = std::clamp(y, 0, height() - 1);
        // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond width * 3.
        const auto* row = static_cast<const unsigned char*>(surface_->pixels) + y * surface_->pitch;
        return {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
    }

    // Spread of brightness over a coarse grid: a blank picture has none.
    float LuminanceSpread() const {
        std::vector<float> values;
        // Every 12th unit gives 60 rows of 107 points, 6420 samples in all.
        for (int y = 0; y < 720; y += 12)
            for (int x = 0; x < 1280; x += 12) values.push_back(At(x, y).luminance());
        float mean = 0;
        for (float v : values) mean += v;
        mean /= values.size();
        float var = 0;
        for (float v : values) var += (v - mean) * (v - mean);
        // This is the standard deviation: 0 for a single flat colour, 127.5 for a picture half
        // black and half white.
        return std::sqrt(var / values.size());
    }

    // Whether any pixel within `radius` reference units of the point passes `test`.
    template <class Test>
    bool AnyNear(float refX, float refY, float radius, Test test) const {
        // Walks the square around the point in steps of one unit and keeps the offsets inside the
        // circle; radius 6 visits 13 x 13 offsets. Points beyond the picture are clamped by At(),
        // so they test its border pixels.
        for (float dy = -radius; dy <= radius; dy += 1)
            for (float dx = -radius; dx <= radius; dx += 1)
                if (dx * dx + dy * dy <= radius * radius && test(At(refX + dx, refY + dy)))
                    return true;
        return false;
    }

  private:
    SDL_Surface* surface_ = nullptr;
};

// Red must lead both other channels, not just be strong: (120, 60, 60) passes, but the orange
// (200, 160, 60) fails because 200 is not above 160 + 50.
bool Red(Pixel p) {
    return p.r > 110 && p.r > p.g + 50 && p.r > p.b + 50;
}
// Green is not compared, so a blue-green such as (40, 120, 120) counts as blue too.
bool Blue(Pixel p) {
    return p.b > 100 && p.b > p.r + 40;
}
bool Bright(Pixel p) {
    return p.luminance() > 170;
}

engine::Json StateFrom(const std::string& answers) {
    // The last "ok {...}" line that carries a "view".
    engine::Json found;
    size_t at = 0;
    while ((at = answers.find("ok {", at)) != std::string::npos) {
        size_t end = answers.find('\n', at);
        // Skipping 3 characters drops "ok " but keeps the brace, and the length stops just before
        // the newline. On a last line without a newline, end is npos: substr then takes the rest
        // of the text, and the next find from npos ends the loop.
        auto json = engine::json::Parse(answers.substr(at + 3, end - at - 3));
        // Each match overwrites the one before, which is how the last one wins. A line that does
        // not parse is passed over, and with no match the caller gets a default Json without a
        // "view".
        if (json && json->contains("view")) found = *json;
        at = end;
    }
    return found;
}

TEST(SceneScreenshots, EveryScenePaintsAndTheMatchShowsItsObjects) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under scripts/xvfb-test.sh)";
    fs::path work = fs::path(TT_BINARY_DIR) / "artefacts" / "scenes";
    // Pictures left from an earlier run would otherwise satisfy the checks below even if this run
    // took none.
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string dir = work.string();

    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the game starts and reads it. "state" follows the match screenshot with no wait
    // between them, so that the reported positions fit the picture.
    std::ofstream(work / "script.txt") << "wait-real 1.2\n"
                                          "screenshot "
                                       << dir
                                       << "/splash.png\n"
                                          "until-scene Loading 20\n"
                                          "wait 1\n"
                                          "screenshot "
                                       << dir
                                       << "/loading.png\n"
                                          "until-scene Menu 30\n"
                                          "wait 0.5\n"
                                          "screenshot "
                                       << dir
                                       << "/menu.png\n"
                                          "autoplay on\n"
                                          "until-scene TableTennis 30\n"
                                          "wait 2.2\n"
                                          "screenshot "
                                       << dir
                                       << "/match.png\n"
                                          "state\n"
                                          "quit 0\n";
    // Only stderr goes to log.txt; stdout stays on the pipe, where the answers are read.
    std::string command = std::string(TT_BINARY_DIR) + "/src/app/tabletennis --fast --seed 4 " +
                          "--quick-match 1 --data-dir " + dir + "/data --script " + dir +
                          "/script.txt 2>" + dir + "/log.txt";
    FILE* run = popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string answers;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, run)) answers.append(buf, n);
    // The loop above has read to the end of the output, so the game cannot be stuck on a full pipe
    // while pclose waits for it. The status is 0 only when the shell command ended normally with
    // code 0.
    ASSERT_EQ(pclose(run), 0) << answers;
    ASSERT_EQ(answers.find("error"), std::string::npos) << answers;

    for (const char* name : {"splash", "loading", "menu", "match"}) {
        Picture picture(dir + "/" + name + ".png");
        ASSERT_TRUE(picture.ok()) << name;
        EXPECT_GT(picture.LuminanceSpread(), 8.f) << name << " looks blank";
    }

    engine::Json state = StateFrom(answers);
    ASSERT_TRUE(state.contains("view")) << answers;
    const engine::Json& view = state["view"];
    Picture match(dir + "/match.png");
    // An ASSERT inside a lambda returns from the lambda alone, so one missing object does not keep
    // the later ones from being checked.
    auto near = [&](const char* what, float radius, auto test) {
        ASSERT_TRUE(view.contains(what)) << what;
        float x = view[what][0].get<float>(), y = view[what][1].get<float>();
        EXPECT_TRUE(match.AnyNear(x, y, radius, test)) << what << " is not at " << x << ", " << y;
    };
    near("table", 6, Blue);
    near("localRacket", 12, Red);
    near("oppRacket", 10, Red);
    near("net", 4, [](Pixel p) { return !Blue(p); });  // the net band covers the table there
    near("ball", 6, Bright);
}

}  // namespace
