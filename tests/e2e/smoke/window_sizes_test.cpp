// The game in windows of 800x600, 1280x720 and 1920x1080 and in full screen on
// a 1920x1080 screen, each on a virtual screen of its own: the lobby, the coin
// toss, the match and the pause box, one screenshot and one UI dump each; and
// a whole match to the result screen in the smallest window. The picture
// fills the screen, the canvases have the picture's shape, every control on
// screen lies wholly inside it and no two controls overlap. Pictures and
// answers stay under the build's artefacts/window_sizes.

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace {

namespace fs = std::filesystem;

struct Size {
    const char* name;
    int width, height;    // the virtual screen's
    const char* options;  // how the game is asked for its window
};
// 800x600 is a screen smaller than the default window: it must shrink to fit.
const Size kSizes[] = {{"800x600", 800, 600, ""},
                       {"1280x720", 1280, 720, ""},
                       {"1920x1080", 1920, 1080, "--window 1920x1080"},
                       {"fullscreen", 1920, 1080, "--fullscreen"}};

struct Control {
    std::string path;
    float x, y, width, height;  // canvas units
};

std::string Shot(const std::string& dir, const char* name) {
    return "wait-real 0.5\nscreenshot " + dir + "/" + name + ".png\ndump\n";
}

// From the lobby to the pause box of a match, `settle` game seconds into it.
std::string ToPause(const std::string& dir, const std::string& settle = "3") {
    auto shot = [&](const char* name) { return Shot(dir, name); };
    return "until-scene Menu 30\n"
           "until-visible Canvas/Dashboard/ONE 5\n"
           "wait 1\n" +
           shot("lobby") +
           "click Canvas/Dashboard/ONE\n"
           "until-visible Canvas/TossSelection/Heads 5\n"
           "wait 1\n" +
           shot("toss") +
           "click Canvas/TossSelection/Heads\n"
           "wait 6\n"
           "click-if-visible Canvas/TossSelection/Service\n"
           "until-scene TableTennis 30\n"
           "wait " +
           settle + "\n" + shot("match") +
           "click Canvas/HUD/HUDContent/PauseBtn\n"
           "until-visible Canvas/PauseScreen/PauseOptionsObj/ResumeBtn 5\n"
           "wait-real 1\n" +
           shot("pause");
}

std::vector<engine::Json> Dumps(const std::string& answers) {
    std::vector<engine::Json> dumps;
    size_t at = 0;
    while ((at = answers.find("ok [", at)) != std::string::npos) {
        size_t end = answers.find('\n', at);
        auto json = engine::json::Parse(answers.substr(at + 3, end - at - 3));
        if (json) dumps.push_back(*json);
        at = end;
    }
    return dumps;
}

void CollectControls(const engine::Json& node, std::vector<Control>& out) {
    if (node.contains("interactable") && node["interactable"].get<bool>()) {
        const engine::Json& r = node["rect"];
        out.push_back({node["path"].get<std::string>(), r[0].get<float>(), r[1].get<float>(),
                       r[2].get<float>(), r[3].get<float>()});
    }
    if (node.contains("children"))
        for (const engine::Json& c : node["children"]) CollectControls(c, out);
}

// Checks one dump against a picture of width x height pixels.
void CheckControls(const engine::Json& dump, int width, int height, const std::string& where) {
    const float slack = 0.5f;  // canvas units of rounding
    struct OnScreen {
        std::string path;
        float x0, y0, x1, y1;  // pixels
    };
    std::vector<OnScreen> shown;
    for (const engine::Json& canvas : dump) {
        if (canvas["root"].is_null()) continue;
        float cw = canvas["canvas"][0].get<float>(), ch = canvas["canvas"][1].get<float>();
        EXPECT_NEAR(cw / ch, static_cast<float>(width) / height, 0.01f)
            << where << ": a canvas of " << cw << "x" << ch << " over the picture";
        float scale = width / cw;
        std::vector<Control> controls;
        CollectControls(canvas["root"], controls);
        for (const Control& c : controls) {
            bool touches = c.x < cw && c.y < ch && c.x + c.width > 0 && c.y + c.height > 0;
            // Wholly outside: parked away until it slides in (a notice), not cut off.
            if (!touches) continue;
            EXPECT_TRUE(c.x >= -slack && c.y >= -slack && c.x + c.width <= cw + slack &&
                        c.y + c.height <= ch + slack)
                << where << ": " << c.path << " [" << c.x << ", " << c.y << ", " << c.width << ", "
                << c.height << "] is cut off by the window's edge (canvas " << cw << "x" << ch
                << ")";
            shown.push_back({c.path, c.x * scale, c.y * scale, (c.x + c.width) * scale,
                             (c.y + c.height) * scale});
        }
    }
    for (size_t a = 0; a < shown.size(); ++a) {
        for (size_t b = a + 1; b < shown.size(); ++b) {
            float ox = std::min(shown[a].x1, shown[b].x1) - std::max(shown[a].x0, shown[b].x0);
            float oy = std::min(shown[a].y1, shown[b].y1) - std::max(shown[a].y0, shown[b].y0);
            if (!(ox > 1 && oy > 1)) continue;
            ADD_FAILURE() << where << ": " << shown[a].path << " and " << shown[b].path
                          << " overlap by " << ox << "x" << oy << " px";
        }
    }
}

struct Game {
    Size size;
    std::vector<const char*> screens;  // in the order the script shoots them
    std::function<std::string(const std::string& dir)> script;
    // The window's size at each shot, where the script resizes it; empty: the
    // screen's size at every shot.
    std::vector<std::pair<int, int>> shotSizes = {};
};

// Runs the games side by side, each on a virtual screen of its size, and
// checks every picture and dump they made.
void RunAndCheck(const std::string& folder, const std::vector<Game>& games) {
    fs::path root = fs::path(TT_BINARY_DIR) / "artefacts" / folder;
    fs::remove_all(root);
    std::vector<FILE*> runs;
    for (const Game& r : games) {
        const Size& s = r.size;
        fs::path dir = root / s.name;
        fs::create_directories(dir);
        std::ofstream(dir / "script.txt") << r.script(dir.string()) << "quit 0\n";
        // Display numbers of this process's own (see scripts/xvfb-test.sh).
        std::string server = std::to_string(300 + (getpid() % 1000) * 5 + runs.size());
        std::string command = "xvfb-run -a -n " + server + " -s \"-screen 0 " +
                              std::to_string(s.width) + "x" + std::to_string(s.height) + "x24\" " +
                              TT_BINARY_DIR + "/src/app/tabletennis --fast --seed 5 " + s.options +
                              " --data-dir " + (dir / "data").string() + " --script " +
                              (dir / "script.txt").string() + " 2>" + (dir / "log.txt").string();
        runs.push_back(popen(command.c_str(), "r"));
        ASSERT_NE(runs.back(), nullptr) << s.name;
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Size& s = games[i].size;
        std::string answers;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, runs[i])) answers.append(buf, n);
        std::ofstream(root / s.name / "answers.txt") << answers;
        ASSERT_EQ(pclose(runs[i]), 0) << s.name << ":\n" << answers;
        ASSERT_EQ(answers.find("error"), std::string::npos) << s.name << ":\n" << answers;

        std::vector<engine::Json> dumps = Dumps(answers);
        ASSERT_EQ(dumps.size(), games[i].screens.size()) << s.name;
        for (size_t k = 0; k < dumps.size(); ++k) {
            std::string where = std::string(s.name) + " " + games[i].screens[k];
            std::string png =
                (root / s.name / (std::string(games[i].screens[k]) + ".png")).string();
            SDL_Surface* picture = IMG_Load(png.c_str());
            ASSERT_NE(picture, nullptr) << where;
            const auto& sizes = games[i].shotSizes;
            const int width = k < sizes.size() ? sizes[k].first : s.width;
            const int height = k < sizes.size() ? sizes[k].second : s.height;
            EXPECT_EQ(picture->w, width) << where << ": the picture does not fill the window";
            EXPECT_EQ(picture->h, height) << where;
            SDL_FreeSurface(picture);
            CheckControls(dumps[k], width, height, where);
        }
    }
}

bool HaveDisplay() {
    return std::getenv("DISPLAY") != nullptr;
}

TEST(WindowSizes, EveryScreenFitsTheWindowWithItsControlsApartAtEverySize) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under scripts/xvfb-test.sh)";
    std::vector<Game> runs;
    for (const Size& s : kSizes)
        runs.push_back({s, {"lobby", "toss", "match", "pause"}, [](const std::string& dir) {
                            return ToPause(dir);
                        }});
    RunAndCheck("window_sizes", runs);
}

// A whole match of one game played by the built-in player: minutes of drawing,
// so one match only, in a 4:3 window on a full-HD screen; its result screen is
// then shot as the window is resized to each size and goes full screen.
TEST(WindowSizesResult, TheResultScreenFitsTheWindowAtEverySize) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under scripts/xvfb-test.sh)";
    auto toResult = [](const std::string& dir) {
        auto resized = [&](const std::string& how, const char* name) {
            return "window " + how + "\nwait-real 1\n" + Shot(dir, name);
        };
        return ToPause(dir) +
               "click Canvas/PauseScreen/PauseOptionsObj/ResumeBtn\n"
               "autoplay on\n"
               "until-visible Canvas/GameResult/WinTitle 1800\n"
               "wait 2\n" +
               Shot(dir, "result-800x600") + resized("1280 720", "result-1280x720") +
               resized("1920 1080", "result-1920x1080") +
               resized("fullscreen on", "result-fullscreen");
    };
    const Size screen = {"result", 1920, 1080, "--window 800x600"};
    RunAndCheck("window_sizes_result",
                {{screen,
                  {"lobby", "toss", "match", "pause", "result-800x600", "result-1280x720",
                   "result-1920x1080", "result-fullscreen"},
                  toResult,
                  {{800, 600},
                   {800, 600},
                   {800, 600},
                   {800, 600},
                   {800, 600},
                   {1280, 720},
                   {1920, 1080},
                   {1920, 1080}}}});
}

}  // namespace
