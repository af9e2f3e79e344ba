/*
 * Takes commands from a queue in order and turns them into injected input, checks and waits, with
 * one answer for each command it finishes. PreFrame drives it: Start begins a command and returns
 * true when it is already done; otherwise running_ is set and Poll is asked until it returns true.
 * Start leaves what Poll needs in shared members: the two start times, framesLeft_, from_, to_ and
 * dragSeconds_. Once exitStatus_ is set the run is over, and commands still queued are not
 * started.
 */
#include "app/ScriptRunner.h"

#include "app/UiQuery.h"
#include "engine/ApplicationFocus.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TreeDump.h"

namespace app {

using engine::Input;
using engine::Time;
using engine::Vec2;

ScriptRunner::ScriptRunner(AutomationHost host) : host_(std::move(host)) {
    // Ok and Fail call answer without testing it, so an unset one must be replaced here.
    if (!host_.answer) host_.answer = [](const std::string& line) { engine::log::Info(line); };
}

void ScriptRunner::Load(std::vector<ScriptCommand> commands) {
    for (auto& c : commands) queue_.push_back(std::move(c));
}

void ScriptRunner::Feed(const std::string& line, int lineNumber) {
    ParseError error;
    auto cmd = ParseCommand(line, lineNumber, error);
    if (cmd) {
        queue_.push_back(std::move(*cmd));
    } else if (!error.message.empty()) {
        // The error takes a place in the queue rather than being answered now. A bad line sent
        // during a running `wait 5` is thus answered after the wait's "ok", and answers keep the
        // order of the lines. Blank and comment lines queue nothing and get no answer.
        ScriptCommand invalid;
        invalid.kind = CommandKind::Invalid;
        invalid.line = lineNumber;
        invalid.text = error.message;
        queue_.push_back(std::move(invalid));
    }
}

void ScriptRunner::Ok(const std::string& extra) {
    host_.answer(extra.empty() ? "ok" : "ok " + extra);
}

void ScriptRunner::Fail(const ScriptCommand& cmd, const std::string& why) {
    host_.answer("error: line " + std::to_string(cmd.line) + ": " + why);
    // Setting the status ends the loop in PreFrame, so a script stops at its first failure.
    // Control mode leaves it unset and goes on to the next command.
    if (!controlMode_) exitStatus_ = 1;
}

// The loop makes at most 64 turns a frame, counting both starts and finished polls; a longer row
// of instant commands goes on in the next frame instead of holding this one up.
void ScriptRunner::PreFrame() {
    // Commands start once the first scene has opened.
    if (host_.sceneName && host_.sceneName().empty()) return;
    // A command finished by Poll may let the next one start in the same frame,
    // but never two pointer commands: each press and release needs its frame.
    for (int guard = 0; guard < 64 && !exitStatus_; ++guard) {
        if (running_) {
            // next_ moves on only when a command is done, so while running_ is set queue_[next_]
            // is the running command.
            if (!Poll(queue_[next_])) return;
            running_ = false;
            ++next_;
            continue;
        }
        if (next_ >= queue_.size()) {
            // An empty queue ends a script with success, but in control mode more lines may come
            // until the input closes.
            if (!controlMode_ || inputClosed_) exitStatus_ = 0;
            return;
        }
        const ScriptCommand& cmd = queue_[next_];
        // Both clocks are read before Start, because Start polls the waits at once and Poll
        // measures from these times.
        startGame_ = Time::time();
        startReal_ = Time::realtimeSinceStartup();
        step_ = 0;
        if (Start(cmd)) {
            ++next_;
            continue;
        }
        // Waits and until-* commands go round the loop and are polled again in this frame. Frames
        // must not be: `frames 1` would count down to 0 and finish before a frame had run.
        running_ = true;
        // Pointer commands act in this frame; look again next frame.
        if (cmd.kind == CommandKind::Click || cmd.kind == CommandKind::ClickIfVisible ||
            cmd.kind == CommandKind::Tap || cmd.kind == CommandKind::Drag ||
            cmd.kind == CommandKind::Frames)
            return;
    }
}

bool ScriptRunner::Start(const ScriptCommand& cmd) {
    switch (cmd.kind) {
        case CommandKind::Background:
            // The app stays in the background for S real seconds, then comes back.
            engine::ApplicationFocus::Report(true);
            // Polling at once lets `background 0` leave and return within this call.
            if (Poll(cmd)) return true;
            return false;
        case CommandKind::Wait:
        case CommandKind::WaitReal:
        case CommandKind::UntilVisible:
        case CommandKind::UntilText:
        case CommandKind::UntilScene:
            // A condition that already holds, or a wait of 0, finishes here and lets the next
            // command start in the same frame.
            if (Poll(cmd)) return true;
            return false;
        case CommandKind::Frames:
            framesLeft_ = static_cast<long long>(cmd.numbers[0]);
            // Zero is caught here because Poll counts down before it tests, and is first asked a
            // frame later.
            if (framesLeft_ == 0) {
                Ok();
                return true;
            }
            return false;
        case CommandKind::Click: {
            std::string why;
            auto target = FindClickable(cmd.text, why);
            if (!target) {
                Fail(cmd, "click " + cmd.text + ": " + why);
                return true;
            }
            // The point is kept so that Poll releases where the press was made, even if the node
            // has moved since.
            from_ = *target;
            Input::InjectPointerMove(from_);
            Input::InjectPointerDown(from_);
            return false;
        }
        case CommandKind::ClickIfVisible: {
            // A dialog that may or may not have come up (an offer, a notice):
            // pressed when it is there, passed over when it is not.
            std::string why;
            auto target = FindClickable(cmd.text, why);
            if (!target) {
                Ok();
                return true;
            }
            from_ = *target;
            Input::InjectPointerMove(from_);
            Input::InjectPointerDown(from_);
            return false;
        }
        case CommandKind::Tap:
            from_ = ReferenceToScreen({cmd.numbers[0], cmd.numbers[1]});
            Input::InjectPointerMove(from_);
            Input::InjectPointerDown(from_);
            return false;
        case CommandKind::Drag:
            from_ = ReferenceToScreen({cmd.numbers[0], cmd.numbers[1]});
            // Both ends become window pixels now, so a resize during the drag does not shift them.
            to_ = ReferenceToScreen({cmd.numbers[2], cmd.numbers[3]});
            dragSeconds_ = cmd.numbers[4];
            Input::InjectPointerMove(from_);
            Input::InjectPointerDown(from_);
            return false;
        case CommandKind::PointerDown:
        case CommandKind::PointerMove:
        case CommandKind::PointerUp: {
            // A mouse is over the point it presses: each event comes with a move there.
            const Vec2 at = ReferenceToScreen({cmd.numbers[0], cmd.numbers[1]});
            Input::InjectPointerMove(at);
            if (cmd.kind == CommandKind::PointerDown) Input::InjectPointerDown(at);
            if (cmd.kind == CommandKind::PointerUp) Input::InjectPointerUp(at);
            Ok();
            return true;
        }
        case CommandKind::Lockstep:
            if (!controlMode_) {
                Fail(cmd, "lockstep needs --control");
                return true;
            }
            // The flag acts through holdsFrames, which stops frames only when no command is
            // running or queued.
            lockstep_ = cmd.flag;
            Ok();
            return true;
        case CommandKind::Back:
            Input::InjectBack();
            Ok();
            return true;
        case CommandKind::Autoplay:
            if (!host_.setAutoplay) {
                Fail(cmd, "autoplay is not available here");
                return true;
            }
            host_.setAutoplay(cmd.flag);
            Ok();
            return true;
        case CommandKind::Dump:
            Ok(engine::json::Print(engine::ui::DumpAll()));
            return true;
        case CommandKind::State:
            Ok(engine::json::Print(host_.state ? host_.state() : engine::Json::object()));
            return true;
        case CommandKind::ExpectText:
            // Checked once, without waiting; a text that is still to appear needs an until-text
            // first.
            if (TextVisible(cmd.text, host_.extraTexts))
                Ok();
            else
                Fail(cmd, "expected text \"" + cmd.text + "\" is not shown");
            return true;
        case CommandKind::ExpectScene: {
            std::string scene = host_.sceneName ? host_.sceneName() : "";
            if (scene == cmd.text)
                Ok();
            else
                Fail(cmd, "expected scene \"" + cmd.text + "\", the scene is \"" + scene + "\"");
            return true;
        }
        case CommandKind::Screenshot: {
            // This reason stands when the host has no screenshot hook. The error below bypasses
            // Fail, so exitStatus_ stays unset and a script continues.
            std::string why = "screenshots need a window";
            if (host_.screenshot && host_.screenshot(cmd.text, why))
                Ok();
            else
                host_.answer("error: line " + std::to_string(cmd.line) + ": screenshot: " + why);
            return true;
        }
        case CommandKind::Window: {
            // Like a screenshot, a window command answers its error and the
            // script goes on, so that one script serves windowed and headless.
            std::string why = "no window in headless mode";
            // A text of "fullscreen" selects the on/off form, which uses flag; otherwise numbers
            // holds width and height. A missing hook counts as a refusal and leaves the default
            // reason in place.
            bool done = cmd.text == "fullscreen"
                            ? host_.setFullscreen && host_.setFullscreen(cmd.flag, why)
                            : host_.resizeWindow &&
                                  host_.resizeWindow(static_cast<int>(cmd.numbers[0]),
                                                     static_cast<int>(cmd.numbers[1]), why);
            if (done)
                Ok();
            else
                host_.answer("error: line " + std::to_string(cmd.line) + ": window: " + why);
            return true;
        }
        case CommandKind::Invalid:
            Fail(cmd, cmd.text);
            return true;
        case CommandKind::Quit:
            Ok();
            // Setting the status ends the run in control mode too. A fraction is cut off, so 2.7
            // gives 2.
            exitStatus_ = cmd.numbers.empty() ? 0 : static_cast<int>(cmd.numbers[0]);
            return true;
    }
    return true;
}

bool ScriptRunner::Poll(const ScriptCommand& cmd) {
    float timeout = cmd.timeout.value_or(kDefaultUntilTimeout);
    double gameWaited = Time::time() - startGame_;
    switch (cmd.kind) {
        case CommandKind::Wait:
            // The small allowance absorbs rounding: 0.1 held as a float is slightly more than 0.1
            // as a double, so without it a wait could last one frame too long.
            if (gameWaited + 1e-6 < cmd.numbers[0]) return false;
            Ok();
            return true;
        case CommandKind::WaitReal:
            if (Time::realtimeSinceStartup() - startReal_ + 1e-6 < cmd.numbers[0]) return false;
            Ok();
            return true;
        case CommandKind::Background:
            // Measured in real time, so the return does not depend on game time moving while the
            // app is in the background.
            if (Time::realtimeSinceStartup() - startReal_ + 1e-6 < cmd.numbers[0]) return false;
            engine::ApplicationFocus::Report(false);
            Ok();
            return true;
        case CommandKind::Frames:
            // `frames 3` started in one frame is polled in the next three, counting 2, 1, 0, and
            // finishes on the third.
            if (--framesLeft_ > 0) return false;
            Ok();
            return true;
        case CommandKind::UntilVisible:
        case CommandKind::UntilText:
        case CommandKind::UntilScene: {
            bool met = false;
            if (cmd.kind == CommandKind::UntilVisible)
                met = FindVisible(cmd.text) != nullptr;
            else if (cmd.kind == CommandKind::UntilText)
                met = TextVisible(cmd.text, host_.extraTexts);
            else
                met = host_.sceneName && host_.sceneName() == cmd.text;
            if (met) {
                Ok();
                return true;
            }
            // Time-outs count real time too, so a frozen game (time scale 0) still ends.
            double waited = std::max(gameWaited, Time::realtimeSinceStartup() - startReal_);
            // Whichever clock runs ahead decides: with a timeout of 30, a frozen game ends after
            // 30 real seconds, a game at double speed after about 15. The condition was tested
            // first, so one met in this very frame still succeeds.
            if (waited < timeout) return false;
            const char* what = cmd.kind == CommandKind::UntilVisible ? "node"
                               : cmd.kind == CommandKind::UntilText  ? "text"
                                                                     : "scene";
            Fail(cmd, std::string("timed out after ") + std::to_string(static_cast<int>(timeout)) +
                          " s waiting for " + what + " \"" + cmd.text + "\"");
            return true;
        }
        case CommandKind::Click:
        case CommandKind::ClickIfVisible:
        case CommandKind::Tap:
            Input::InjectPointerUp(from_);
            Ok();
            return true;
        case CommandKind::Drag: {
            double real = Time::realtimeSinceStartup() - startReal_;
            // The share of the way covered, held at 1. A 0.5 s drag from x 100 to x 300 is at t
            // 0.4 after 0.2 s, so x is 180. A duration of 0 jumps to the end and avoids the
            // division.
            float t =
                dragSeconds_ <= 0 ? 1.f : static_cast<float>(std::min(1.0, real / dragSeconds_));
            Vec2 p = from_ + (to_ - from_) * t;
            Input::InjectPointerMove(p);
            if (t < 1.f) return false;
            // t is 1 here, so the release falls on the end point, just after the move there.
            Input::InjectPointerUp(p);
            Ok();
            return true;
        }
        default:
            return true;
    }
}

}  // namespace app
