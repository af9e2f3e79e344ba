/*
 * Ties the window, the caches and the two renderers into one object and draws a frame as scene
 * first, UI on top. Open builds the parts in order of dependence: the window brings the GL
 * context, and the renderers then borrow the caches by reference. Draw and SaveScreenshot share
 * DrawFrame, which leaves the swap to its caller.
 */
#include "render/FrontEnd.h"

#include <epoxy/gl.h>

#include "engine/Log.h"
#include "render/MixerAudioDevice.h"
#include "render/Screenshot.h"

namespace render {

std::unique_ptr<FrontEnd> FrontEnd::Open(const WindowOptions& options, std::string* error) {
    std::unique_ptr<FrontEnd> fe(new FrontEnd());
    fe->window_ = Window::Open(options, error);
    if (!fe->window_) return nullptr;
    fe->texts_ = std::make_unique<TextCache>(fe->fonts_);
    fe->scene_ = SceneRenderer::Create(fe->textures_);
    fe->ui_ = UiRenderer::Create(fe->textures_, *fe->texts_);
    // Returning here destroys the half-built object, whose destructor copes with parts that are
    // still null.
    if (!fe->scene_ || !fe->ui_) {
        if (error) *error = "the shaders did not build";
        return nullptr;
    }
    // The raw pointer stays valid because the object lives on the heap and owns the scene renderer
    // that keeps the callback.
    FrontEnd* self = fe.get();
    // 3D texts come from the same text cache as the UI's, painted at a fixed
    // number of pixels per line.
    fe->scene_->setTextImageMaker([self](const engine::graph::Text3D& t) -> const GpuTexture* {
        TextRequest r;
        r.text = t.text;
        r.fontSize = kTextPixelsPerLine;
        r.color = t.color;
        r.bold = t.bold;
        r.visibleCharacters = t.visibleCharacters;
        r.align = t.anchor == engine::graph::TextAnchor::Left    ? HorizontalAlign::Left
                  : t.anchor == engine::graph::TextAnchor::Right ? HorizontalAlign::Right
                                                                 : HorizontalAlign::Center;
        return self->ui_->TextTexture(self->texts_->Get(r));
    });
    return fe;
}

FrontEnd::~FrontEnd() {
    // GL objects go before the window's context.
    ui_.reset();
    scene_.reset();
    texts_.reset();
}

// The quit request is read after pumping, so one arriving in this batch is reported at once.
bool FrontEnd::PumpEvents() {
    window_->PumpEvents();
    return !window_->quitRequested();
}

FrontEndStats FrontEnd::DrawFrame(engine::graph::Scene* scene) {
    FrontEndStats stats;
    int w = window_->pixelWidth(), h = window_->pixelHeight();
    if (scene) {
        stats.scene = scene_->Render(*scene, w, h);
    } else {
        // Without a scene the picture is cleared here, or old pixels would show behind the UI.
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    stats.ui = ui_->Render(w, h);
    return stats;
}

FrontEndStats FrontEnd::Draw(engine::graph::Scene* scene) {
    FrontEndStats stats = DrawFrame(scene);
    window_->Swap();
    return stats;
}

bool FrontEnd::SaveScreenshot(const std::string& path, engine::graph::Scene* scene) {
    DrawFrame(scene);
    glFinish();
    // Read before the swap, since the back buffer's content is undefined afterwards.
    Image img = ReadPixels(window_->pixelWidth(), window_->pixelHeight());
    window_->Swap();
    bool ok = SavePng(img, path);
    if (ok) engine::log::Info("screenshot: " + path);
    return ok;
}

std::unique_ptr<AudioDevice> FrontEnd::OpenAudio() {
    return OpenMixerAudioDevice();
}

}  // namespace render
