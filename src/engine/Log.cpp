/*
 * Writes each log line, with secrets masked, to up to three places: the active Capture, the file
 * and the console. All settings sit in one Sinks object behind one mutex, which Write holds from
 * masking to the last flush, so lines from different threads do not mix. The mutex is not
 * recursive, so nothing that runs under it may log. Mark-up stays in the captured and filed text;
 * only the console copy is scanned, for ANSI codes or plain text.
 */
#include "engine/Log.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>

namespace engine::log {
namespace {

struct Sinks {
    std::mutex mutex;  // network threads may log too
    bool console = true;
    bool allToStderr = false;
    std::ofstream file;
    std::vector<std::string> secrets;
    Capture* capture = nullptr;
};

Sinks& sinks() {
    static Sinks s;
    return s;
}

const char* LevelMark(Level level) {
    switch (level) {
        case Level::Info:
            return "";
        case Level::Warning:
            return "[warning] ";
        case Level::Error:
            return "[error] ";
    }
    return "";
}

// The caller must hold the sinks mutex, since the list passed in is the shared one.
std::string MaskLocked(std::string_view line, const std::vector<std::string>& secrets) {
    std::string out(line);
    for (const std::string& secret : secrets) {
        // An empty secret would match everywhere and keep the loop below growing the line for
        // ever.
        if (secret.empty()) continue;
        // The search resumes after the four stars, so a secret made of stars cannot match its own
        // mask.
        for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 4)) {
            out.replace(at, secret.size(), "****");
        }
    }
    return out;
}

// Calls fn(tag text, closing, name, value) for each tag and emits plain text otherwise.
template <class OnText, class OnTag>
void ScanMarkup(std::string_view line, OnText onText, OnTag onTag) {
    static const std::string_view kTags[] = {"color", "b", "i", "size", "br"};
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == '<') {
            size_t close = line.find('>', i);
            if (close != std::string_view::npos) {
                // For color=blue between the brackets the name is color and the value blue; a
                // leading slash marks a closing tag. With an unknown name or no closing bracket,
                // the opening one is kept as plain text.
                std::string_view inner = line.substr(i + 1, close - i - 1);
                bool closing = !inner.empty() && inner[0] == '/';
                if (closing) inner.remove_prefix(1);
                std::string_view name = inner.substr(0, inner.find('='));
                std::string_view value;
                if (size_t eq = inner.find('='); eq != std::string_view::npos)
                    value = inner.substr(eq + 1);
                bool known = false;
                for (auto tag : kTags) known = known || name == tag;
                if (known) {
                    onTag(closing, name, value);
                    i = close + 1;
                    continue;
                }
            }
        }
        onText(line[i]);
        ++i;
    }
}

// One quote is dropped at either end, so red with or without quotes matches; a name not listed, a
// hex value included, becomes white.
const char* AnsiColour(std::string_view name) {
    if (!name.empty() && name.front() == '"') name.remove_prefix(1);
    if (!name.empty() && name.back() == '"') name.remove_suffix(1);
    if (name == "red") return "\x1b[31m";
    if (name == "green") return "\x1b[32m";
    if (name == "yellow") return "\x1b[33m";
    if (name == "blue") return "\x1b[34m";
    if (name == "magenta") return "\x1b[35m";
    if (name == "cyan") return "\x1b[36m";
    if (name == "orange") return "\x1b[33m";
    return "\x1b[37m";
}

}  // namespace

std::string StripMarkup(std::string_view line) {
    std::string out;
    ScanMarkup(
        line, [&](char c) { out += c; },
        [&](bool closing, std::string_view name, std::string_view) {
            if (!closing && name == "br") out += '\n';
        });
    return out;
}

std::string MarkupToAnsi(std::string_view line) {
    std::string out;
    ScanMarkup(
        line, [&](char c) { out += c; },
        [&](bool closing, std::string_view name, std::string_view value) {
            if (name == "color")
                out += closing ? "\x1b[39m" : AnsiColour(value);
            else if (name == "b")
                out += closing ? "\x1b[22m" : "\x1b[1m";
            else if (name == "br" && !closing)
                out += '\n';
        });
    // The reset is added even to plain lines, so an unclosed tag cannot colour what the terminal
    // shows next.
    return out + "\x1b[0m";
}

void Write(Level level, std::string_view line) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    std::string masked = std::string(LevelMark(level)) + MaskLocked(line, s.secrets);
    if (s.capture) s.capture->lines_.push_back(masked);
    if (s.file.is_open()) {
        s.file << masked << '\n';
        s.file.flush();
    }
    if (s.console) {
        FILE* out = level == Level::Info && !s.allToStderr ? stdout : stderr;
        // Decided once, at the first console line, and only when both streams are terminals,
        // because a line may go to either.
        static const bool colour = isatty(fileno(stdout)) && isatty(fileno(stderr));
        std::string shown = colour ? MarkupToAnsi(masked) : StripMarkup(masked);
        std::fprintf(out, "%s\n", shown.c_str());
        std::fflush(out);
    }
}

void Info(std::string_view line) {
    Write(Level::Info, line);
}
void Warning(std::string_view line) {
    Write(Level::Warning, line);
}
void Error(std::string_view line) {
    Write(Level::Error, line);
}

bool OpenFile(const std::string& path) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    // The old file is closed first, so a failed open leaves no log file at all.
    s.file.close();
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void SetConsole(bool on) {
    std::lock_guard lock(sinks().mutex);
    sinks().console = on;
}

void SetConsoleToStderr(bool on) {
    std::lock_guard lock(sinks().mutex);
    sinks().allToStderr = on;
}

void AddSecret(std::string value) {
    if (value.empty()) return;
    std::lock_guard lock(sinks().mutex);
    for (const auto& s : sinks().secrets)
        if (s == value) return;
    sinks().secrets.push_back(std::move(value));
}

void ClearSecrets() {
    std::lock_guard lock(sinks().mutex);
    sinks().secrets.clear();
}

std::string MaskSecrets(std::string_view line) {
    std::lock_guard lock(sinks().mutex);
    return MaskLocked(line, sinks().secrets);
}

// Captures nest: the newest one gets the lines, and the one before it takes over again when it
// ends, so they must be destroyed in reverse order of creation.
Capture::Capture() {
    std::lock_guard lock(sinks().mutex);
    previous_ = sinks().capture;
    sinks().capture = this;
}

Capture::~Capture() {
    std::lock_guard lock(sinks().mutex);
    sinks().capture = previous_;
}

// Lines are stored after masking and with their level mark, so look for "****" rather than for a
// registered secret.
bool Capture::Contains(std::string_view fragment) const {
    std::lock_guard lock(sinks().mutex);
    for (const auto& line : lines_)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine::log
