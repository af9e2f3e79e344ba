#pragma once
// Opening an address outside the game (a store page, a web page, a mail link),
// and the game's own request to quit.
// Only http, https and mailto addresses are opened; the desktop hands them to
// `xdg-open` as one argument, never through a shell.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // `url` has passed Application::Refusal. True when the opener was started.
    virtual bool Open(const std::string& url) = 0;
};

// The desktop opener: runs `program` (xdg-open) with the address.
class XdgUrlOpener : public UrlOpener {
  public:
    explicit XdgUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    bool Open(const std::string& url) override;

  private:
    std::string program_;
};

// Records what it was asked to open (tests).
class RecordingUrlOpener : public UrlOpener {
  public:
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return answer;
    }
    std::vector<std::string> opened;
    bool answer = true;
};

class Application {
  public:
    // False (and a log line) for a refused address or an opener that failed.
    static bool OpenURL(std::string_view url);

    // nullptr goes back to the desktop opener.
    static void SetOpener(UrlOpener* opener);

    // Why an address must not be opened (another scheme, no target, blanks or
    // control characters, an absurd length); nullopt when it may.
    static std::optional<std::string> Refusal(std::string_view url);

    // The game asks to end: the frame loop stops after the current frame and
    // the app shuts down as when its window closes. ClearQuit is for tests.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuit();
};

}  // namespace engine
