// Frames per second of the game's match scene and the cost of a lobby-like UI
// frame at 1280 x 720. Needs a display (under Xvfb: LIBGL_ALWAYS_SOFTWARE=1
// xvfb-run -a -s "-screen 0 1280x720x24" tt_bench --benchmark_filter=Render);
// without one each benchmark is skipped with a message.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "GameMatch.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "match/Constant.h"
#include "render/SceneRenderer.h"
#include "render/UiRenderer.h"
#include "render/Window.h"

namespace {

struct Display {
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::TextureCache> textures;
    std::unique_ptr<render::FontLibrary> fonts;
    std::unique_ptr<render::TextCache> texts;
    std::string error;
};

Display& SharedDisplay() {
    static Display d = [] {
        Display out;
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            out.error = "no display (run under xvfb-run)";
            return out;
        }
        render::WindowOptions o;
        o.vsync = false;
        o.resizable = false;
        out.window = render::Window::Open(o, &out.error);
        if (out.window) {
            out.textures = std::make_unique<render::TextureCache>();
            out.fonts = std::make_unique<render::FontLibrary>();
            out.texts = std::make_unique<render::TextCache>(*out.fonts);
        }
        return out;
    }();
    return d;
}

// The size of the window the current GL context draws into.
std::string DrawableSize() {
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(window, &w, &h);
    return std::to_string(w) + "x" + std::to_string(h);
}

// The game's match scene as the window shows it: the quick match of three
// games (bench/GameMatch.h) in a 1280x720 window, the court's scene graph and
// the match's UI canvas (score board, overlay) drawn each frame by the game's
// own front end, the rally played by the perfect built-in player. An
// iteration is one game frame: 1/60 s of play (microseconds) and its drawing,
// finished on the GPU.
void BM_RenderMatchView(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("skipped: no display (run under xvfb-run)");
        return;
    }
    engine::log::SetConsole(false);
    bench::GameMatch::Setup setup;
    setup.games = 3;
    setup.seed = 1;
    setup.windowed = true;
    bench::GameMatch match(setup);
    if (!match.error().empty() || !match.RunUntilMatch()) {
        engine::log::SetConsole(true);
        state.SkipWithError(
            ("skipped: " +
             (match.error().empty() ? std::string("the match did not open") : match.error()))
                .c_str());
        return;
    }
    // Into the first rally: the serve is struck and the ball is in the air.
    while (match.strokes() == 0 && match.playSeconds() < 30) match.Frame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        match.Frame();
        glFinish();
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool stillPlaying = !Constant::game_stop;
    engine::log::SetConsole(true);
    if (!stillPlaying) {
        state.SkipWithError("the match ended while it was drawn: the figure is not the match's");
        return;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = wall > 0 ? frames / wall : 0;
    state.counters["ms_per_frame"] = frames > 0 ? 1e3 * wall / frames : 0;
    state.SetLabel("the game's match scene + HUD canvas, " + DrawableSize() +
                   ", one 1/60 s frame of a rally and its drawing per iteration");
}
BENCHMARK(BM_RenderMatchView)->Unit(benchmark::kMillisecond)->UseRealTime();

// A lobby-like screen: a header with balances, a grid of play buttons with
// labels, and a scrolled list of twenty rows with names and numbers.
void BuildLobby(engine::ui::Node& root) {
    using engine::ui::Node;
    auto box = [](Node& parent, std::string name, float x, float y, float w, float h,
                  engine::Color c) -> Node& {
        Node& n = parent.CreateChild(std::move(name));
        n.anchorMin = n.anchorMax = {0, 0};
        n.pivot = {0, 0};
        n.anchoredPosition = {x, y, 0};
        n.sizeDelta = {w, h};
        n.image.emplace();
        n.image->color = c;
        return n;
    };
    auto label = [](Node& n, std::string text, int size) {
        n.text.emplace();
        n.text->value = std::move(text);
        n.text->fontSize = size;
        n.text->color = engine::Color::White();
        n.text->alignment = engine::ui::TextAnchor::MiddleCenter;
    };
    box(root, "Background", 0, 0, 1280, 720, {0.08f, 0.12f, 0.2f, 1});
    Node& header = box(root, "Header", 0, 640, 1280, 80, {0.05f, 0.07f, 0.12f, 1});
    label(box(header, "Coins", 900, 15, 160, 50, {0.2f, 0.2f, 0.25f, 1}),
          "<color=#ffd700>12,500</color>", 26);
    label(box(header, "Rackets", 1080, 15, 160, 50, {0.2f, 0.2f, 0.25f, 1}), "<b>7</b> rackets",
          22);
    label(box(header, "Name", 40, 15, 400, 50, {0, 0, 0, 0}), "Welcome back, <b>Player</b>", 28);
    const char* buttons[] = {"ONE", "THREE", "FIVE", "ONLINE", "TOURNAMENT", "STORE"};
    for (int i = 0; i < 6; ++i) {
        Node& b = box(root, buttons[i], 60.f + static_cast<float>(i % 3) * 200,
                      380.f - static_cast<float>(i / 3) * 140, 180, 120, {0.1f, 0.5f, 0.9f, 1});
        b.button.emplace();
        label(b, buttons[i], 24);
    }
    Node& scroll = box(root, "Leaderboard", 720, 60, 520, 540, {0, 0, 0, 0.3f});
    scroll.scrollRect.emplace();
    Node& viewport = box(scroll, "Viewport", 0, 0, 520, 540, {0, 0, 0, 0});
    viewport.mask.emplace();
    Node& content = box(viewport, "Content", 0, -660, 520, 1200, {0, 0, 0, 0});
    for (int r = 0; r < 20; ++r) {
        Node& row = box(content, "Row" + std::to_string(r), 10, 1140.f - static_cast<float>(r) * 60,
                        500, 54, {0.15f, 0.2f, 0.3f, 1});
        label(row,
              std::to_string(r + 1) + ".  Player " + std::to_string(100 + r) + "   " +
                  std::to_string(5000 - r * 137) + " pts",
              20);
    }
}

void BM_RenderLobbyUi(benchmark::State& state) {
    Display& d = SharedDisplay();
    if (!d.window) {
        state.SkipWithError(("skipped: " + d.error).c_str());
        return;
    }
    auto ui = render::UiRenderer::Create(*d.textures, *d.texts);
    if (!ui) {
        state.SkipWithError("shaders did not build");
        return;
    }
    engine::ui::Canvas canvas;
    BuildLobby(canvas.root());
    int w = d.window->pixelWidth(), h = d.window->pixelHeight();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        ui->RenderCanvas(canvas, w, h);
        d.texts->EndFrame();
        glFinish();
        d.window->Swap();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderLobbyUi)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
