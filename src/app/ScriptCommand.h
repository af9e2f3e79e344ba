#pragma once
// The automation language of `--script FILE` and `--control`: one command a
// line, '#' starts a comment. A whole script is parsed before anything runs, so
// a typo on line 40 stops the run before line 1 does anything.
//
//   wait S | wait-real S | frames N | background S
//   until-visible NODE [TIMEOUT] | until-text TEXT [TIMEOUT] | until-scene NAME [TIMEOUT]
//   click NODE | click-if-visible NODE | tap X Y | drag X1 Y1 X2 Y2 S | back | autoplay on|off
//   pointer-down X Y | pointer-move X Y | pointer-up X Y | lockstep on|off
//   dump | state | expect-text TEXT | expect-scene NAME | screenshot FILE | quit [STATUS]
//
// Coordinates are in the 1280x720 reference space, origin at the lower left.
// TEXT, NODE, NAME and FILE may be quoted ("GAME START") to hold blanks.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app {

enum class CommandKind {
    Wait,
    WaitReal,
    Frames,
    Background,
    UntilVisible,
    UntilText,
    UntilScene,
    Click,
    ClickIfVisible,  // a click when the node is there to press; nothing otherwise
    Tap,
    Drag,
    PointerDown,  // the pointer's own events, one each, for a controller that moves it itself
    PointerMove,
    PointerUp,
    Lockstep,  // control mode: time runs only while a command waits (frames, wait, until-*)
    Back,
    Autoplay,
    Dump,
    State,
    ExpectText,
    ExpectScene,
    Screenshot,
    Window,  // the window's size (W H) or full screen (on|off)
    Quit,
    Invalid,  // a control-mode line that did not parse: answered in its turn
};

struct ScriptCommand {
    CommandKind kind{};
    int line = 0;
    std::string text;              // node, text, scene or file argument
    std::vector<float> numbers;    // seconds, frames, coordinates, status
    std::optional<float> timeout;  // for the until-* commands
    bool flag = false;             // autoplay, lockstep on/off
};

// The sides a `window W H` may ask for, in pixels.
constexpr int kSmallestWindowSide = 320;
constexpr int kLargestWindowSide = 16384;

// Default time-out of the until-* commands, in game seconds.
constexpr float kDefaultUntilTimeout = 30.f;

struct ParseError {
    int line = 0;
    std::string message;
};

// Parses one line; nullopt with `error` set for a bad line, nullopt with an
// empty error message for a blank or comment line.
std::optional<ScriptCommand> ParseCommand(std::string_view line, int lineNumber, ParseError& error);

// Parses a whole script; on the first bad line returns the error instead.
std::variant<std::vector<ScriptCommand>, ParseError> ParseScript(std::string_view text);

// Splits a line into words; a word in double quotes keeps its blanks (\" escapes a quote).
std::optional<std::vector<std::string>> SplitWords(std::string_view line);

}  // namespace app
