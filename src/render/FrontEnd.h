#pragma once
// Everything the windowed game needs from the front end, in one object the
// app creates once: the window with its input, the 3D drawing of the current
// scene graph, the UI canvases over it, 3D texts, screenshots, and the audio
// device. A headless run creates none of it.
//
// Each frame: engine::Input::BeginFrame(); PumpEvents(); ... the runtime's
// frame ...; Draw(scene). A screenshot asked for during the frame is taken
// from the next drawn picture (SaveScreenshot draws it at once when asked
// outside Draw).

#include <memory>
#include <string>

#include "engine/graph/Scene.h"
#include "render/FontLibrary.h"
#include "render/SceneRenderer.h"
#include "render/TextCache.h"
#include "render/TextureCache.h"
#include "render/UiRenderer.h"
#include "render/Window.h"
#include "services/AudioDevice.h"

namespace render {

// Sound reaches the platform through the game's audio interface.
using audio::AudioClip;
using audio::AudioDevice;
using audio::AudioSource;
using audio::MakeSilentAudioDevice;

struct FrontEndStats {
    RenderStats scene;
    UiStats ui;
};

class FrontEnd {
  public:
    // nullptr (and the reason in *error) when no window or GL context can be made.
    static std::unique_ptr<FrontEnd> Open(const WindowOptions& options,
                                          std::string* error = nullptr);
    ~FrontEnd();

    Window& window() { return *window_; }
    TextureCache& textures() { return textures_; }
    TextCache& texts() { return *texts_; }

    // Pending platform events into the input snapshot; false once quit was requested.
    bool PumpEvents();
    // Draws the scene (may be null: UI only) and the UI, then shows the picture.
    FrontEndStats Draw(engine::graph::Scene* scene);
    // Draws the current scene and UI and writes the picture as PNG.
    bool SaveScreenshot(const std::string& path, engine::graph::Scene* scene);

    // Opens the SDL_mixer device, or the silent one (a log line) without sound.
    static std::unique_ptr<AudioDevice> OpenAudio();

  private:
    FrontEnd() = default;
    FrontEndStats DrawFrame(engine::graph::Scene* scene);

    std::unique_ptr<Window> window_;
    TextureCache textures_;
    FontLibrary fonts_;
    std::unique_ptr<TextCache> texts_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
};

}  // namespace render
