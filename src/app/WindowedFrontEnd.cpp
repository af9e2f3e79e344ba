/*
 * Adapts render::FrontEnd to the app's FrontEnd interface. MakeWindowedFrontEnd turns the options
 * into window settings, opens the window and hands it to a WindowedFrontEnd, which owns it from
 * then on and forwards each call, looking up the active scene's view whenever it draws.
 */
#include "app/WindowedFrontEnd.h"

#include "engine/SceneManager.h"
#include "render/FrontEnd.h"

namespace app {

namespace {

// Null when there is no scene manager, active scene or view; Draw and SaveScreenshot are handed
// that null as it is.
engine::graph::Scene* ActiveView() {
    engine::SceneManager* scenes = engine::SceneManager::Inst;
    engine::Scene* scene = scenes ? scenes->activeScene() : nullptr;
    return scene ? scene->view() : nullptr;
}

class WindowedFrontEnd : public FrontEnd {
  public:
    explicit WindowedFrontEnd(std::unique_ptr<render::FrontEnd> frontEnd)
        : frontEnd_(std::move(frontEnd)) {}

    void PumpEvents() override { frontEnd_->PumpEvents(); }
    void Render() override { frontEnd_->Draw(ActiveView()); }
    bool quitRequested() const override { return frontEnd_->window().quitRequested(); }

    bool Screenshot(const std::string& path, std::string& error) override {
        if (frontEnd_->SaveScreenshot(path, ActiveView())) return true;
        error = "could not write " + path;
        return false;
    }

    bool ResizeWindow(int width, int height, std::string&) override {
        frontEnd_->window().Resize(width, height);
        return true;
    }
    bool SetFullscreen(bool on, std::string& error) override {
        frontEnd_->window().SetFullscreen(on);
        // The window's state is read back, since the request itself returns no result here.
        if (frontEnd_->window().fullscreen() == on) return true;
        error = "the window system refused";
        return false;
    }

    std::unique_ptr<audio::AudioDevice> OpenAudio() override {
        return render::FrontEnd::OpenAudio();
    }

  private:
    std::unique_ptr<render::FrontEnd> frontEnd_;
};

}  // namespace

std::unique_ptr<FrontEnd> MakeWindowedFrontEnd(const Options& options, std::string& error) {
    render::WindowOptions w;
    w.fullscreen = options.fullscreen;
    // Without a requested width both sides keep the WindowOptions defaults.
    if (options.windowWidth > 0) {
        w.width = options.windowWidth;
        w.height = options.windowHeight;
    }
    // A fast run must not be held to the display's refresh rate.
    w.vsync = !options.fast;
    auto frontEnd = render::FrontEnd::Open(w, &error);
    if (!frontEnd) return nullptr;
    return std::make_unique<WindowedFrontEnd>(std::move(frontEnd));
}

}  // namespace app
