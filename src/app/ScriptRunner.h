#pragma once
// Runs automation commands inside the frame loop: `--script FILE` feeds it a
// parsed script, `--control` feeds it lines from standard input. Each command
// starts in the pre-frame phase, after the platform's events, so a `click`
// presses the pointer in one frame and releases it in the next exactly as a
// person would; waits and until-* commands are checked once a frame.
//
// Every command prints one answer line: "ok", "ok <json>" for dump and state,
// or "error: line N: why". A failed until, expect or click ends the run with
// status 1; in control mode an error answers and the run goes on.
//
// The pointer-* commands and every command that answers at once let the next
// command start in the same frame; a controller ends its frame's commands
// with `frames 1`, which under `lockstep on` is the only way time moves.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ScriptCommand.h"
#include "engine/Json.h"
#include "engine/Math.h"

namespace app {

// What the runner needs from the running game.
struct AutomationHost {
    std::function<std::string()> sceneName;
    std::function<engine::Json()> state;
    std::function<void(bool)> setAutoplay;
    // Writes a PNG; false with a reason when it cannot (headless).
    std::function<bool(const std::string& path, std::string& error)> screenshot;
    // Resizes the window (leaving full screen) or switches full screen; false
    // with a reason when it cannot (headless).
    std::function<bool(int width, int height, std::string& error)> resizeWindow;
    std::function<bool(bool on, std::string& error)> setFullscreen;
    // Texts shown outside the UI tree (the match's 3D centre text), if any.
    std::function<std::vector<std::string>()> extraTexts;
    // Where answer lines go.
    std::function<void(const std::string&)> answer;
};

class ScriptRunner {
  public:
    explicit ScriptRunner(AutomationHost host);

    // Commands to run in order (a whole script).
    void Load(std::vector<ScriptCommand> commands);
    // One line typed in control mode; parse errors answer at once.
    void Feed(const std::string& line, int lineNumber);
    // Control mode: standard input has closed, end once the queue is empty.
    void EndOfInput() { inputClosed_ = true; }

    // Once a frame, after the platform's events and before the frame's callbacks.
    void PreFrame();

    bool finished() const { return exitStatus_.has_value(); }
    int exitStatus() const { return exitStatus_.value_or(0); }
    bool controlMode() const { return controlMode_; }
    // Lockstep control mode with nothing left to do: the frame must not run
    // until the next line has come (or standard input has closed), so that
    // time moves only by the commands that wait.
    bool holdsFrames() const {
        return controlMode_ && lockstep_ && !inputClosed_ && !running_ && next_ >= queue_.size() &&
               !exitStatus_;
    }
    void setControlMode(bool on) { controlMode_ = on; }

  private:
    bool Start(const ScriptCommand& cmd);  // true when the command completed at once
    bool Poll(const ScriptCommand& cmd);   // true when the running command is done
    void Fail(const ScriptCommand& cmd, const std::string& why);
    void Ok(const std::string& extra = "");

    AutomationHost host_;
    std::vector<ScriptCommand> queue_;
    size_t next_ = 0;
    bool running_ = false;
    bool controlMode_ = false;
    bool inputClosed_ = false;
    bool lockstep_ = false;
    std::optional<int> exitStatus_;

    // State of the running command.
    double startGame_ = 0, startReal_ = 0;
    long long framesLeft_ = 0;
    int step_ = 0;
    engine::Vec2 from_, to_;
    float dragSeconds_ = 0;
};

}  // namespace app
