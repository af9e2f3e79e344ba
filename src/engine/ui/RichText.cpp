/*
 * Parses tagged text into styled runs in a single pass from left to right. ParseRichText finds
 * each '<', ReadTag decides whether it opens a known tag, and RunBuilder keeps the open styles and
 * collects the runs. Whatever is refused at either stage goes back into the output as literal
 * text, so bad markup never fails the parse. PlainText reuses the same parser, so it agrees with
 * the styled result on what counts as a tag.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <optional>

#include "engine/ui/ColorText.h"

namespace engine::ui {
namespace {

// Counts the characters between '<' and '>'; anything longer is treated as text.
constexpr size_t kLongestTag = 64;
constexpr int kLargestSize = 1000;

enum class TagKind { Bold, Italic, Color, Size, Break, NoParse };

// color and size carry meaning only on opening tags of their own kind.
struct Tag {
    TagKind kind = TagKind::Bold;
    bool closing = false;
    Color color;
    int size = 0;
};

Tag MakeTag(TagKind kind, bool closing = false) {
    Tag t;
    t.kind = kind;
    t.closing = closing;
    return t;
}

// Strips one matching pair of quotes, so "red" and 'red' both read as red. Mismatched quotes or a
// single quote character stay in the value.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// The inside of <...>, or nullopt when it is not a tag we know.
std::optional<Tag> ReadTag(std::string_view inside) {
    bool closing = !inside.empty() && inside[0] == '/';
    if (closing) inside.remove_prefix(1);
    std::string_view name = inside, value;
    size_t eq = inside.find('=');
    if (eq != std::string_view::npos) {
        name = inside.substr(0, eq);
        value = Unquote(inside.substr(eq + 1));
    }
    bool hasValue = eq != std::string_view::npos;
    // A closing tag takes no value, so </color=red> is shown as text.
    if (closing && hasValue) return std::nullopt;
    if (name == "b" && !hasValue) return MakeTag(TagKind::Bold, closing);
    if (name == "i" && !hasValue) return MakeTag(TagKind::Italic, closing);
    if ((name == "br" || name == "br/" || name == "br /") && !hasValue && !closing) {
        return MakeTag(TagKind::Break);
    }
    if (name == "noparse" && !hasValue) return MakeTag(TagKind::NoParse, closing);
    if (name == "color") {
        if (closing) return MakeTag(TagKind::Color, true);
        auto c = ParseColor(value);
        if (!c) return std::nullopt;
        Tag t = MakeTag(TagKind::Color);
        t.color = *c;
        return t;
    }
    if (name == "size") {
        if (closing) return MakeTag(TagKind::Size, true);
        int n = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The whole value must be a number from 1 to kLargestSize: "12px", "1.5", an empty value
        // and one too large for int are all refused.
        if (ec != std::errc{} || end != value.data() + value.size() || n <= 0 || n > kLargestSize) {
            return std::nullopt;
        }
        Tag t = MakeTag(TagKind::Size);
        t.size = n;
        return t;
    }
    return std::nullopt;
}

// Colours and sizes need stacks, because closing one brings back the value before it: after
// <size=20>a<size=30>b</size>, size is 20 again. Bold and italic are plain on or off, so a depth
// count is enough.
class RunBuilder {
  public:
    explicit RunBuilder(const TextStyle& base) : base_(base) {}

    void Add(std::string_view text) {
        if (text.empty()) return;
        TextStyle style = current();
        // Text in an unchanged style joins the previous run, so "a<b></b>c" gives the single run
        // "ac". A line break is never extended, since its run must stay without text.
        if (!runs_.empty() && !runs_.back().lineBreak && runs_.back().style == style) {
            runs_.back().text.append(text);
        } else {
            runs_.push_back({std::string(text), style, false});
        }
    }
    // The break keeps the style in force, so an empty line still has a size. Consecutive breaks
    // stay separate runs.
    void Break() { runs_.push_back({"", current(), true}); }

    // False when a closing tag has nothing to close (it is then shown as text).
    bool Apply(const Tag& tag) {
        switch (tag.kind) {
            case TagKind::Bold:
                return Count(bold_, tag.closing);
            case TagKind::Italic:
                return Count(italic_, tag.closing);
            case TagKind::Color:
                if (!tag.closing) {
                    colors_.push_back(tag.color);
                } else if (colors_.empty()) {
                    return false;
                } else {
                    colors_.pop_back();
                }
                return true;
            case TagKind::Size:
                if (!tag.closing) {
                    sizes_.push_back(tag.size);
                } else if (sizes_.empty()) {
                    return false;
                } else {
                    sizes_.pop_back();
                }
                return true;
            case TagKind::Break:
                Break();
                return true;
            // ParseRichText consumes the opening tag itself, together with its contents, so only a
            // closing one arrives here.
            case TagKind::NoParse:
                return !tag.closing;  // a stray </noparse> is text
        }
        return false;
    }

    // Moves the runs out, so call it last.
    std::vector<TextRun> take() { return std::move(runs_); }

  private:
    // The depth never drops below zero; otherwise a stray closing tag would cancel the next
    // opening one.
    static bool Count(int& depth, bool closing) {
        if (!closing) {
            ++depth;
            return true;
        }
        if (depth == 0) return false;
        --depth;
        return true;
    }
    TextStyle current() const {
        TextStyle s = base_;
        if (!colors_.empty()) s.color = colors_.back();
        if (!sizes_.empty()) s.size = sizes_.back();
        // Tags can add bold or italic to the base style but not remove it. With a bold base, </b>
        // without an earlier <b> still closes nothing.
        s.bold = base_.bold || bold_ > 0;
        s.italic = base_.italic || italic_ > 0;
        return s;
    }

    TextStyle base_;
    std::vector<Color> colors_;
    std::vector<int> sizes_;
    int bold_ = 0, italic_ = 0;
    std::vector<TextRun> runs_;
};

// Adds literal text, turning "\n" into line breaks.
void AddLiteral(RunBuilder& out, std::string_view text) {
    size_t start = 0;
    for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', start)) {
        out.Add(text.substr(start, nl - start));
        out.Break();
        start = nl + 1;
    }
    // Also reached when the text ends in a newline; the empty remainder is dropped by Add, so
    // "a\n" gives one text run and one break.
    out.Add(text.substr(start));
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base) {
    RunBuilder out(base);
    size_t i = 0;
    while (i < text.size()) {
        size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) {
            AddLiteral(out, text.substr(i));
            break;
        }
        AddLiteral(out, text.substr(i, lt - i));
        size_t gt = text.find('>', lt + 1);
        size_t nextLt = text.find('<', lt + 1);
        // Another '<' before the '>' means this one is plain text. In "1 < 2 <b>x</b>" the first
        // '<' is shown and <b> still takes effect.
        bool closed = gt != std::string_view::npos &&
                      (nextLt == std::string_view::npos || gt < nextLt) &&
                      gt - lt - 1 <= kLongestTag;
        std::optional<Tag> tag;
        if (closed) tag = ReadTag(text.substr(lt + 1, gt - lt - 1));
        if (!tag) {
            // Emits only the '<' and resumes right behind it, so the rest is scanned as usual and
            // its newlines still become breaks.
            out.Add("<");
            i = lt + 1;
            continue;
        }
        if (tag->kind == TagKind::NoParse && !tag->closing) {
            // Only the exact closing tag ends the stretch, and the first one found does so; an
            // inner <noparse> is plain text and does not nest. Without a closing tag the stretch
            // runs to the end.
            size_t end = text.find("</noparse>", gt + 1);
            std::string_view inside = text.substr(
                gt + 1, end == std::string_view::npos ? std::string_view::npos : end - gt - 1);
            AddLiteral(out, inside);
            // 10 is the length of "</noparse>".
            i = end == std::string_view::npos ? text.size() : end + 10;
            continue;
        }
        if (!out.Apply(*tag)) {
            out.Add(text.substr(lt, gt - lt + 1));  // closes nothing: shown as written
        }
        i = gt + 1;
    }
    return out.take();
}

std::string PlainText(std::string_view text) {
    std::string plain;
    for (const TextRun& run : ParseRichText(text)) {
        if (run.lineBreak) {
            plain += '\n';
        } else {
            plain += run.text;
        }
    }
    return plain;
}

// Wrapping the '<' alone is enough, since no tag can start without it: "<b>" becomes
// "<noparse><</noparse>b>" and shows as "<b>". Apply it once only, because a second pass makes the
// wrappers visible. Don't put the result inside another <noparse>, which would end at the first
// wrapper's closing tag.
std::string EscapeRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') {
            out += "<noparse><</noparse>";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace engine::ui
