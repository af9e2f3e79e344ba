/*
 * Turns the text of a script into typed commands, at most one per line. ParseScript cuts the text
 * into lines, and ParseCommand splits each into words with SplitWords, finds the first word in the
 * command table and checks the others against that entry's shape. The first faulty line ends the
 * parse with its number and a message. Blank and comment lines give no command and no message,
 * which is how ParseScript tells them from errors.
 */
#include "app/ScriptCommand.h"

#include <cmath>
#include <map>

#include "engine/Json.h"

namespace app {
namespace {

// The arguments one command name takes, as letters read from left to right: "NN" wants two
// numbers, "ST" a text and then perhaps a time-out.
struct Grammar {
    CommandKind kind;
    // Argument shape: 'S' text, 'N' number, 'T' optional time-out, 'O' on|off,
    // 'Q' optional integer status, 'W' a window size W H or fullscreen on|off.
    const char* shape;
};

// Built once, on the first call. A new shape letter also needs a case in ParseCommand's switch,
// which has no default and would pass over the word unchecked.
const std::map<std::string, Grammar, std::less<>>& Commands() {
    static const std::map<std::string, Grammar, std::less<>> table = {
        {"wait", {CommandKind::Wait, "N"}},
        {"wait-real", {CommandKind::WaitReal, "N"}},
        {"frames", {CommandKind::Frames, "N"}},
        {"background", {CommandKind::Background, "N"}},
        {"until-visible", {CommandKind::UntilVisible, "ST"}},
        {"until-text", {CommandKind::UntilText, "ST"}},
        {"until-scene", {CommandKind::UntilScene, "ST"}},
        {"click", {CommandKind::Click, "S"}},
        {"click-if-visible", {CommandKind::ClickIfVisible, "S"}},
        {"tap", {CommandKind::Tap, "NN"}},
        {"drag", {CommandKind::Drag, "NNNNN"}},
        {"pointer-down", {CommandKind::PointerDown, "NN"}},
        {"pointer-move", {CommandKind::PointerMove, "NN"}},
        {"pointer-up", {CommandKind::PointerUp, "NN"}},
        {"lockstep", {CommandKind::Lockstep, "O"}},
        {"back", {CommandKind::Back, ""}},
        {"autoplay", {CommandKind::Autoplay, "O"}},
        {"dump", {CommandKind::Dump, ""}},
        {"state", {CommandKind::State, ""}},
        {"expect-text", {CommandKind::ExpectText, "S"}},
        {"expect-scene", {CommandKind::ExpectScene, "S"}},
        {"screenshot", {CommandKind::Screenshot, "S"}},
        {"window", {CommandKind::Window, "W"}},
        {"quit", {CommandKind::Quit, "Q"}},
    };
    return table;
}

// Fills the error and returns the empty result, so a caller can fail in one statement. The message
// must not be empty, because ParseScript would then take the line for a blank one.
std::optional<ScriptCommand> Fail(ParseError& error, int line, std::string message) {
    error = {line, std::move(message)};
    return std::nullopt;
}

}  // namespace

// Gives no value for an unclosed quote, but an empty list for a blank or comment line. For
// example, click "Play now" # go gives the two words click and Play now. Carriage returns count as
// blanks, so lines ending in CR LF split the same way.
std::optional<std::vector<std::string>> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Seen only where a word would start: a#b stays one word, and a # inside quotes is plain
        // text.
        if (c == '#') break;
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash inside quotes takes the next character as it stands: \" gives a
                // quote and \n just the letter n.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word += line[i++];
                }
            }
            if (!closed) return std::nullopt;
        } else {
            // Quotes and backslashes inside an unquoted word are ordinary characters.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        // An empty pair of quotes also lands here, as an empty word that counts as a present
        // argument.
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<ScriptCommand> ParseCommand(std::string_view text, int lineNumber,
                                          ParseError& error) {
    // Cleared first, so an empty result with an empty message can only mean a line without a
    // command.
    error = {};
    auto words = SplitWords(text);
    if (!words) return Fail(error, lineNumber, "unclosed quote");
    if (words->empty()) return std::nullopt;

    const std::string& name = words->front();
    auto it = Commands().find(name);
    if (it == Commands().end()) return Fail(error, lineNumber, "unknown command \"" + name + "\"");

    ScriptCommand cmd;
    cmd.kind = it->second.kind;
    cmd.line = lineNumber;
    std::string_view shape = it->second.shape;
    // Word 0 is the name. In the loop, arg is the word the current letter takes; a case that uses
    // no word, or more than one, adjusts it to suit the shared step at the end.
    size_t arg = 1;
    for (char want : shape) {
        bool present = arg < words->size();
        // A missing word reads as empty, which lets the on|off case reject it without a test of
        // its own.
        const std::string word = present ? (*words)[arg] : std::string();
        switch (want) {
            case 'S':
                if (!present) return Fail(error, lineNumber, name + ": missing argument");
                cmd.text = word;
                break;
            case 'N': {
                if (!present) return Fail(error, lineNumber, name + ": missing number");
                auto v = engine::json::ParseFloat(word);
                if (!v) return Fail(error, lineNumber, name + ": \"" + word + "\" is not a number");
                // The size is read before the push, so 4 means the fifth number, which only drag
                // has. Its first four numbers, like those of tap and the pointer commands, may be
                // negative.
                if ((cmd.kind == CommandKind::Wait || cmd.kind == CommandKind::WaitReal ||
                     cmd.kind == CommandKind::Background || cmd.kind == CommandKind::Frames ||
                     cmd.numbers.size() == 4) &&
                    *v < 0)
                    return Fail(error, lineNumber, name + ": must not be negative");
                // 3 passes and 2.5 is refused, because rounding down changes it.
                if (cmd.kind == CommandKind::Frames && std::floor(*v) != *v)
                    return Fail(error, lineNumber, name + ": frames is a whole number");
                cmd.numbers.push_back(*v);
                break;
            }
            case 'T':
                if (present) {
                    auto v = engine::json::ParseFloat(word);
                    if (!v || *v < 0)
                        return Fail(error, lineNumber, name + ": bad time-out \"" + word + "\"");
                    cmd.timeout = *v;
                } else {
                    --arg;  // optional and absent
                }
                break;
            case 'O':
                if (word == "on")
                    cmd.flag = true;
                else if (word == "off")
                    cmd.flag = false;
                else
                    return Fail(error, lineNumber, name + ": expects on or off");
                break;
            case 'W':
                // "window W H" or "window fullscreen on|off".
                if (word == "fullscreen") {
                    const std::string onOff = arg + 1 < words->size() ? (*words)[arg + 1] : "";
                    if (onOff != "on" && onOff != "off")
                        return Fail(error, lineNumber, name + ": fullscreen expects on or off");
                    cmd.text = "fullscreen";
                    cmd.flag = onOff == "on";
                    // Two words serve one letter here: arg goes from 1 to 2, and the shared step
                    // takes it to 3.
                    ++arg;
                    break;
                }
                for (int side = 0; side < 2; ++side, ++arg) {
                    const std::string number = arg < words->size() ? (*words)[arg] : "";
                    auto v = engine::json::ParseInt(number);
                    if (!v || *v < kSmallestWindowSide || *v > kLargestWindowSide)
                        return Fail(error, lineNumber,
                                    name + ": expects a size W H (" +
                                        std::to_string(kSmallestWindowSide) + " to " +
                                        std::to_string(kLargestWindowSide) +
                                        ") or fullscreen on|off");
                    cmd.numbers.push_back(static_cast<float>(*v));
                }
                // The loop has moved arg past both sides, from 1 to 3; going back to 2 lets the
                // shared step end at 3 again.
                --arg;
                break;
            case 'Q':
                // Without a status the number list stays empty, which keeps it apart from an
                // explicit 0.
                if (present) {
                    auto v = engine::json::ParseInt(word);
                    if (!v || *v < 0 || *v > 255)
                        return Fail(error, lineNumber, name + ": bad status \"" + word + "\"");
                    cmd.numbers.push_back(static_cast<float>(*v));
                } else {
                    --arg;
                }
                break;
        }
        ++arg;
    }
    // Words left over are an error, so "back now" fails instead of losing its second word.
    if (arg < words->size())
        return Fail(error, lineNumber, name + ": unexpected \"" + (*words)[arg] + "\"");
    return cmd;
}

// Returns either the whole list or the first error; commands read before a faulty line are
// discarded with it.
std::variant<std::vector<ScriptCommand>, ParseError> ParseScript(std::string_view text) {
    std::vector<ScriptCommand> commands;
    int lineNumber = 0;
    size_t start = 0;
    // The test includes the end of the text, so a last line without a newline is read too. After a
    // final newline this adds one empty line, which yields no command.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++lineNumber;
        ParseError error;
        auto cmd = ParseCommand(text.substr(start, end - start), lineNumber, error);
        if (cmd)
            commands.push_back(std::move(*cmd));
        else if (!error.message.empty())
            return error;
        // For the last line end is the text's size, so start passes it and the loop stops.
        start = end + 1;
    }
    return commands;
}

}  // namespace app
