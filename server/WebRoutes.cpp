/*
 * Turns one HTTP request into one response. Answer() splits and decodes the target through
 * ParseTarget(), then tries the routes in order, from the social token POST to the final 404.
 * Pictures go through a name check and a containment check before ReadWhole() hands back their
 * bytes, while the pages and the games list fall back to built-in text when their file cannot be
 * read. The settings, maintenance state and social provider are borrowed, so they must outlive the
 * object, and they must be set up before requests arrive.
 */
#include "server/WebRoutes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "engine/Log.h"
#include "server/Descriptor.h"

namespace server {
namespace {

namespace fs = std::filesystem;

// 10 MiB, checked against the size reported at open and again while reading, because a file can
// grow in between.
constexpr size_t kLargestFile = 10 * 1024 * 1024;

constexpr std::string_view kPrivacyPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Privacy</title></head><body>"
    "<h1>Privacy</h1><p>The development server keeps a player's name, balances and match "
    "results for the game only.</p></body></html>";
constexpr std::string_view kTermsPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Terms</title></head><body>"
    "<h1>Terms</h1><p>Play fair. Accounts on the development server may be reset at any time.</p>"
    "</body></html>";
constexpr std::string_view kNoGames = R"({"games":[]})";

// Returns -1 for anything that is not a hex digit, which PercentDecode() takes as broken encoding.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each "%XY" becomes one byte: "%2F" gives 2 * 16 + 15 = 47, a '/'. On false, `out` holds what was
// decoded before the broken sequence. Decoding is done once, so "%252F" ends as the text "%2F".
bool PercentDecode(std::string_view in, bool plusIsSpace, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // Both digits must still be there: "%4" has size 2, and 0 + 2 >= 2 refuses it before
            // in[i + 2] is read.
            if (i + 2 >= in.size()) return false;
            int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return true;
}

WebResponse Json(int status, const engine::Json& body) {
    return {status, "application/json; charset=utf-8", engine::json::Print(body)};
}

WebResponse Text(int status, std::string body) {
    return {status, "text/plain; charset=utf-8", std::move(body)};
}

// Safe to join under a folder: a relative path of plain names.
bool SafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.size() > 200) return false;
    for (char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '_' || c == '-' || c == '/';
        if (!plain) return false;
    }
    size_t start = 0;
    // `<=` lets the loop see the empty part after a trailing slash: for "a/" the second round
    // starts at 2, the size, finds an empty part and refuses the path. Without a trailing slash,
    // start ends at size + 1 and the loop stops.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// The empty result means "not a picture type" and makes Picture() add an extension. The views
// point at string literals, so they stay valid after `ext` is gone.
std::string_view PictureType(const fs::path& file) {
    std::string ext = file.extension().string();
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    return "";
}

// Gives the absolute path with links resolved, or an empty string when the path does not exist or
// cannot be resolved.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Reads `path` when it is a regular file of a sensible size. The checks are made
// on the opened descriptor, so what is read is what was checked. O_NONBLOCK keeps
// a FIFO from holding the request: it opens at once and is refused as not regular.
// With `root` (a resolved folder), the file must also lie inside it once every
// link is followed: its resolved path must be under root and name the very file
// that was opened.
bool ReadWhole(const std::string& path, const std::string& root, std::string& out) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return false;
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        static_cast<size_t>(opened.st_size) > kLargestFile)
        return false;
    if (!root.empty()) {
        std::string resolved = RealPath(path);
        struct stat named {};
        // The added "/" keeps a sibling out: with root "/srv/img", "/srv/img2/a.png" does not
        // match. Device and inode are compared because the path is resolved after the open and
        // could by then name another file.
        if (resolved.rfind(root + "/", 0) != 0 || ::stat(resolved.c_str(), &named) != 0 ||
            named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
            return false;
    }
    out.clear();
    out.reserve(static_cast<size_t>(opened.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        // A read interrupted by a signal is tried again; other errors fail the whole read, leaving
        // partial bytes in `out` that callers must not use.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        out.append(buffer, static_cast<size_t>(got));
        if (out.size() > kLargestFile) return false;  // grew while being read
    }
}

}  // namespace

// Splits on '?', '&' and '=' before decoding, so an encoded "%26" inside a value stays part of it.
// Example: "/a?x=1+2&x=3" gives path "/a" and x = "1 2". A '+' means a space in the query only,
// not in the path.
ParsedTarget ParseTarget(std::string_view target) {
    ParsedTarget parsed;
    size_t question = target.find('?');
    // Without a '?', `question` is npos and substr() takes the whole target.
    std::string_view path = target.substr(0, question);
    parsed.ok = PercentDecode(path, false, parsed.path);
    if (question == std::string_view::npos) return parsed;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        size_t eq = pair.find('=');
        std::string key, value;
        bool ok = PercentDecode(pair.substr(0, eq), true, key);
        if (eq != std::string_view::npos)
            ok = PercentDecode(pair.substr(eq + 1), true, value) && ok;
        // One broken pair marks the whole target as bad, yet parsing goes on; callers must look at
        // `ok` before trusting the contents.
        if (!ok) parsed.ok = false;
        // The first of several equal keys wins, and pairs with an empty key are dropped.
        if (!key.empty() && !parsed.query.count(key)) parsed.query[key] = value;
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return parsed;
}

WebRoutes::WebRoutes(const ServerSettings& settings, int listeningPort)
    : settings_(settings), listeningPort_(listeningPort) {}

// The trailing slash is part of the contract: the games list writes "${BASE}images/..." with no
// slash of its own.
std::string WebRoutes::BaseAddress() const {
    return std::string(settings_.plain ? "http" : "https") + "://" + settings_.publicHost + ":" +
           std::to_string(settings_.AdvertisedPort(listeningPort_)) + "/";
}

engine::Json WebRoutes::ChooseServer() const {
    engine::Json answer = engine::Json::object();
    answer["host"] = settings_.publicHost;
    // Sent as text, not as a number.
    answer["port"] = std::to_string(settings_.AdvertisedPort(listeningPort_));
    answer["AV"] = settings_.androidVersion;
    answer["IV"] = settings_.iosVersion;
    answer["AFDNV"] = settings_.androidForceUpdate;
    answer["IFDNV"] = settings_.iosForceUpdate;
    // The run-time maintenance, when set, replaces both settings values. One view is taken for
    // both fields, so they describe the same moment.
    if (maintenance_) {
        Maintenance::View view = maintenance_->Now(Maintenance::Clock::now());
        answer["RemoveAfter"] = view.removeAfter;
        answer["m_mode"] = view.phase == Maintenance::Phase::Running;
    } else {
        answer["RemoveAfter"] = settings_.maintenanceRemoveAfter;
        answer["m_mode"] = settings_.maintenance;
    }
    return answer;
}

WebResponse WebRoutes::Configuration(const ParsedTarget& target) const {
    auto det = target.query.find("det");
    if (det == target.query.end() || (det->second != "android" && det->second != "ios"))
        return Json(400, {{"error", "det must be android or ios"}});
    auto version = target.query.find("v");
    // The version only has to parse as a number; its value does not change the answer.
    if (version == target.query.end() || !engine::json::ParseFloat(version->second))
        return Json(400, {{"error", "v must be the client's version number"}});
    return Json(200, ChooseServer());
}

// Always answers 200: an unset folder or an unreadable file yields `fallback`. The empty root
// passed to ReadWhole() turns its containment check off, so `name` must be a fixed name, as in
// Answer(), and never text from a request.
WebResponse WebRoutes::FileFrom(const std::string& folder, std::string_view name,
                                std::string_view contentType, std::string_view fallback) const {
    std::string body;
    if (!folder.empty() && ReadWhole((fs::path(folder) / std::string(name)).string(), "", body))
        return {200, std::string(contentType), std::move(body)};
    return {200, std::string(contentType), std::string(fallback)};
}

WebResponse WebRoutes::Picture(std::string_view relative) const {
    if (!SafeRelative(relative)) return Text(404, "not found");
    // Links are followed, but nothing outside the folder is served: a link that
    // leads out of it answers as a missing file does.
    std::string root = RealPath(settings_.imagesDir);
    // The root must be resolved first, since ReadWhole() compares it with a resolved file path. A
    // missing images folder ends here as a 404.
    if (root.empty()) return Text(404, "not found");
    fs::path file = fs::path(root) / std::string(relative);
    // "cat" is looked up as "cat.png", and "cat.gif" as "cat.gif.png", since .gif is not a known
    // type.
    if (PictureType(file).empty()) file += ".png";  // addresses may leave the extension out
    std::string_view type = PictureType(file);
    std::string body;
    if (type.empty() || !ReadWhole(file.string(), root, body)) return Text(404, "not found");
    return {200, std::string(type), std::move(body)};
}

WebResponse WebRoutes::Answer(const WebRequest& request) const {
    ParsedTarget target = ParseTarget(request.target);
    // Stands before the GET/HEAD check below, which would otherwise refuse its POST. With no
    // provider the path answers 404 for every method, as an unknown path does for GET.
    if (target.ok && target.path == "/dev-social/token") {
        if (!socialProvider_) return Text(404, "not found");
        if (request.method != "POST") return Text(405, "only POST is served here");
        ProviderAnswer answer = socialProvider_->AnswerTokenRequest(request.body);
        return Json(answer.status, answer.body);
    }
    if (request.method != "GET" && request.method != "HEAD") return Text(405, "only GET is served");
    if (!target.ok) return Text(400, "bad address");
    const std::string& path = target.path;
    if (path == "/chooseServer") return Configuration(target);
    // 8 is the length of "/images/", so Picture() gets a path without a leading slash, which
    // SafeRelative() requires.
    if (path.rfind("/images/", 0) == 0) return Picture(std::string_view(path).substr(8));
    if (path == "/marketing/moreGame.php" || path == "/moreGames.json") {
        WebResponse list = FileFrom(settings_.wwwDir, "moreGames.json",
                                    "application/json; charset=utf-8", kNoGames);
        // The list names its icons relative to this server: "${BASE}images/...".
        const std::string base = BaseAddress();
        // 7 is the length of "${BASE}". Every occurrence is replaced, in the built-in list as well
        // as in one read from disk.
        for (size_t at = list.body.find("${BASE}"); at != std::string::npos;
             at = list.body.find("${BASE}", at))
            list.body.replace(at, 7, base);
        return list;
    }
    if (path == "/home/GetConfiguration/3" || path == "/privacy")
        return FileFrom(settings_.wwwDir, "privacy.html", "text/html; charset=utf-8", kPrivacyPage);
    if (path == "/home/GetConfiguration/2" || path == "/terms")
        return FileFrom(settings_.wwwDir, "terms.html", "text/html; charset=utf-8", kTermsPage);
    if (path == "/socket.io/" || path == "/socket.io") {
        // The version is checked first, so "Transport unknown" is the answer only for requests
        // with EIO=4.
        auto eio = target.query.find("EIO");
        if (eio == target.query.end() || eio->second != "4")
            return Json(400, {{"code", 5}, {"message", "Unsupported protocol version"}});
        return Json(400, {{"code", 0}, {"message", "Transport unknown"}});
    }
    if (path == "/") return Text(200, "tt-server\n");
    return Text(404, "not found");
}

}  // namespace server
