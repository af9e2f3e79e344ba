// Automation scripts (--script FILE) and control lines through the script parser.
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "app/ScriptCommand.h"

namespace fuzzing {
namespace {

// The word written back in quotes, escaping what SplitWords unescapes.
std::string Quoted(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        // Only the quote and the backslash are escaped, so the word a"b comes back as "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// `lines` is the script's line count and the highest line a command may name. A command without a
// timeout passes; one with a timeout needs a finite value of zero or more.
bool Sound(const app::ScriptCommand& cmd, int lines) {
    if (cmd.kind == app::CommandKind::Invalid || cmd.line < 1 || cmd.line > lines) return false;
    for (float n : cmd.numbers)
        if (!std::isfinite(n)) return false;
    return !cmd.timeout || (std::isfinite(*cmd.timeout) && *cmd.timeout >= 0);
}

}  // namespace

Outcome FuzzScript(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    std::string_view text = Text(data, size);
    auto parsed = app::ParseScript(text);
    // Counting starts at 1 because text without a newline is still one line; "a\n" counts as two,
    // the second one empty.
    int lines = 1;
    for (char c : text) lines += c == '\n';

    if (auto* commands = std::get_if<std::vector<app::ScriptCommand>>(&parsed)) {
        outcome.accepted = true;
        for (const app::ScriptCommand& cmd : *commands)
            outcome.held = outcome.held && Sound(cmd, lines);
    } else {
        const app::ParseError& error = std::get<app::ParseError>(parsed);
        outcome.held = error.line >= 1 && error.line <= lines && !error.message.empty();
    }

    // Each line's words, quoted and split again, are the same words.
    size_t start = 0;
    // The `<=` gives an empty last line, or an empty input, its own pass. After the last line
    // `end` is the text's size, so `start` moves past it and the loop ends.
    while (start <= text.size()) {
        size_t end = std::min(text.find('\n', start), text.size());
        auto words = app::SplitWords(text.substr(start, end - start));
        if (words) {
            std::string again;
            // The quotes keep an empty word from vanishing, and the space keeps neighbours apart.
            for (const std::string& word : *words) again += Quoted(word) + " ";
            outcome.held = outcome.held && app::SplitWords(again) == words;
        }
        start = end + 1;
    }
    return outcome;
}

}  // namespace fuzzing
