#pragma once
// What the game loop needs from a front end. The windowed one draws with
// SDL2 + OpenGL; the headless one has no window, no GL and no audio, and the
// same game runs behind either.

#include <memory>
#include <string>

#include "services/AudioDevice.h"

namespace app {

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // Platform events of this frame into the input snapshot (after Input::BeginFrame).
    virtual void PumpEvents() = 0;
    // Draws the frame that just ran.
    virtual void Render() = 0;
    // The player closed the window.
    virtual bool quitRequested() const = 0;
    // Writes the last drawn frame as a PNG; false with a reason when it cannot.
    virtual bool Screenshot(const std::string& path, std::string& error) = 0;
    // The window's size in pixels (leaving full screen), and full screen on or
    // off; false with a reason when there is no window.
    virtual bool ResizeWindow(int, int, std::string& error) {
        error = "no window in headless mode";
        return false;
    }
    virtual bool SetFullscreen(bool, std::string& error) {
        error = "no window in headless mode";
        return false;
    }
    // The sound device (a silent one when there is no sound).
    virtual std::unique_ptr<audio::AudioDevice> OpenAudio() {
        return audio::MakeSilentAudioDevice();
    }
};

class HeadlessFrontEnd : public FrontEnd {
  public:
    void PumpEvents() override {}
    void Render() override {}
    bool quitRequested() const override { return false; }
    bool Screenshot(const std::string&, std::string& error) override {
        error = "no window in headless mode";
        return false;
    }
};

}  // namespace app
