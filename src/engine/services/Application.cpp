/*
 * Screens an address, hands it to a replaceable opener, and keeps the flag that says the game
 * wants to end. OpenURL and the desktop opener both apply Refusal, which returns the reason for a
 * refusal or nullopt. The opener pointer and the quit flag are process-wide atomics.
 */
#include "engine/services/Application.h"

#include <atomic>
#include <cctype>

#include "engine/Log.h"
#include "engine/services/Printable.h"
#include "engine/services/ProgramLauncher.h"

namespace engine {
namespace {

// Null selects the desktop opener. The pointer is not owned, so an installed opener must outlive
// its use here.
std::atomic<UrlOpener*> installed{nullptr};
std::atomic<bool> quitAsked{false};

constexpr size_t kLongestUrl = 8192;

// Gives "" both when there is no colon and when the colon comes first.
std::string LowerScheme(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos) return "";
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

}  // namespace

std::optional<std::string> Application::Refusal(std::string_view url) {
    if (url.empty()) return "an empty address";
    if (url.size() > kLongestUrl) return "the address is too long";
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return "blanks or control characters in the address";
    }
    const std::string scheme = LowerScheme(url);
    std::string_view rest = url.substr(scheme.size() + (scheme.empty() ? 0 : 1));
    if (scheme == "http" || scheme == "https") {
        if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/') {
            return "the address has no host";
        }
        return std::nullopt;
    }
    if (scheme == "mailto") {
        if (rest.empty()) return "a mail link without an address";
        return std::nullopt;
    }
    return "only http, https and mailto addresses are opened";
}

bool XdgUrlOpener::Open(const std::string& url) {
    // Checked again because Open can be called without going through OpenURL.
    if (auto refusal = Application::Refusal(url)) return false;
    pid_t child = StartProgram(program_, {url});
    if (child < 0) return false;
    ReapInBackground(child);
    return true;
}

bool Application::OpenURL(std::string_view url) {
    if (auto refusal = Application::Refusal(url)) {
        log::Warning("OpenURL refused \"" + Printable(url) + "\": " + *refusal);
        return false;
    }
    static XdgUrlOpener desktop;
    UrlOpener* opener = installed.load();
    if (!opener) opener = &desktop;
    const std::string address(url);
    if (!opener->Open(address)) {
        log::Error("OpenURL could not open " + Printable(address));
        return false;
    }
    return true;
}

void Application::SetOpener(UrlOpener* opener) {
    installed = opener;
}

void Application::Quit() {
    log::Info("the game asked to quit");
    quitAsked = true;
}

bool Application::QuitRequested() {
    return quitAsked;
}

void Application::ClearQuit() {
    quitAsked = false;
}

}  // namespace engine
