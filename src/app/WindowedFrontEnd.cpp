#include "app/WindowedFrontEnd.h"

#include <epoxy/gl.h>

#include "render/Screenshot.h"
#include "render/Window.h"

namespace app {

namespace {

class WindowedFrontEnd : public FrontEnd {
public:
    explicit WindowedFrontEnd(std::unique_ptr<render::Window> window)
        : window_(std::move(window)) {}

    void PumpEvents() override { window_->PumpEvents(); }

    void Render() override {
        glViewport(0, 0, window_->pixelWidth(), window_->pixelHeight());
        glClearColor(0.08f, 0.12f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window_->Swap();
    }

    bool quitRequested() const override { return window_->quitRequested(); }
    bool paced() const override { return true; }

    bool Screenshot(const std::string& path, std::string& error) override {
        auto image = render::ReadPixels(window_->pixelWidth(), window_->pixelHeight());
        if (!render::SavePng(image, path)) {
            error = "could not write " + path;
            return false;
        }
        return true;
    }

private:
    std::unique_ptr<render::Window> window_;
};

}  // namespace

std::unique_ptr<FrontEnd> MakeWindowedFrontEnd(const Options& options, std::string& error) {
    render::WindowOptions w;
    w.fullscreen = options.fullscreen;
    w.vsync = !options.fast;
    auto window = render::Window::Open(w, &error);
    if (!window) return nullptr;
    return std::make_unique<WindowedFrontEnd>(std::move(window));
}

}  // namespace app
