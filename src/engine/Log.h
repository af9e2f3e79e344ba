#pragma once
// The one logger. Lines may carry the rich-text colour mark-up the game uses
// ("<color=blue>SEND : </color>"): the log file keeps it as written, the console
// shows it as ANSI colour (or strips it when the console is not a terminal).
// Access tokens never reach a sink in the clear: every line passes MaskSecrets.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error };

void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);
void Write(Level level, std::string_view line);

// Where lines go. The console is on by default; a file is added by OpenFile.
bool OpenFile(const std::string& path);
void SetConsole(bool on);
// Sends every console line to standard error (automation answers own standard output).
void SetConsoleToStderr(bool on);

// Registers a value that must never be logged (an access token, a key).
// Every later line has each occurrence replaced by "****".
void AddSecret(std::string value);
void ClearSecrets();
std::string MaskSecrets(std::string_view line);

// Removes the rich-text tags (<color=..>, </color>, <b>, </b>, <size=..>, ...).
std::string StripMarkup(std::string_view line);
// Turns colour and bold tags into ANSI escape sequences.
std::string MarkupToAnsi(std::string_view line);

// Collects every line written while it lives (tests).
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    // Read only while no other thread writes to the log.
    const std::vector<std::string>& lines() const { return lines_; }
    // Reads under the log's lock: other threads (a server's) may be writing.
    bool Contains(std::string_view fragment) const;

  private:
    friend void Write(Level, std::string_view);
    std::vector<std::string> lines_;
    Capture* previous_ = nullptr;
};

}  // namespace engine::log
