#pragma once
// The rich-text tags texts may carry, kept in the text as written and turned
// into styled runs for drawing:
//   <color=#RRGGBB> <color=#RRGGBBAA> <color=name> ... </color>
//   <b> ... </b>   <i> ... </i>   <size=N> ... </size>
//   line breaks: "\n" and <br>
//   <noparse> ... </noparse>: everything inside is shown as written
// Tags nest per kind; a closing tag closes the latest open tag of its kind.
// A tag that is not one of these, or is malformed, or closes nothing, is shown
// as written. Tags left open run to the end of the text.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine::ui {

struct TextStyle {
    Color color = Color::Black();
    bool bold = false;
    bool italic = false;
    int size = 14;
    constexpr bool operator==(const TextStyle&) const = default;
};

// A stretch of text in one style; a line break is a run of its own with
// lineBreak set and no text. Runs never contain '\n'.
struct TextRun {
    std::string text;
    TextStyle style;
    bool lineBreak = false;
    bool operator==(const TextRun&) const = default;
};

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base = {});

// The text as shown, without tags ("\n" for line breaks).
std::string PlainText(std::string_view text);

// Makes player-supplied text (names, chat) show exactly as typed: every '<'
// is wrapped so that no tag in it takes effect. Text without '<' is returned
// unchanged.
std::string EscapeRichText(std::string_view text);

}  // namespace engine::ui
