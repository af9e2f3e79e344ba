#pragma once
// The plain HTTP side of the server, with no I/O: one GET in, one answer out.
//
//   /chooseServer?det=android|ios&v=VERSION   the web configuration (JSON)
//   /images/<path>                            pictures from the images folder
//   /marketing/moreGame.php?..., /moreGames.json   the more-games list (JSON;
//                                             "${BASE}" in it becomes BaseAddress())
//   /home/GetConfiguration/3, /privacy        the privacy page
//   /home/GetConfiguration/2, /terms          the terms page
//   /socket.io/ without a WebSocket upgrade   400: only WebSocket is spoken
//   POST /dev-social/token                    the development social provider
//                                             (DevSocialProvider), when it is on;
//                                             404 otherwise
//
// Paths from outside never leave their folder: "..", backslashes, control
// characters and anything but letters, digits and "._-/" are refused. A picture
// is served only when it is a regular file inside the images folder once links
// are resolved; anything else answers 404 as a missing file does.

#include <map>
#include <string>
#include <string_view>

#include "server/DevSocialProvider.h"
#include "server/Maintenance.h"
#include "server/ServerSettings.h"

namespace server {

struct WebRequest {
    std::string method;     // "GET", "HEAD", ...
    std::string target;     // path and query as sent
    std::string body = {};  // of a POST; may be left out
};

struct WebResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
};

struct ParsedTarget {
    std::string path;  // percent-decoded
    std::map<std::string, std::string> query;
    bool ok = true;  // false when the percent-encoding is broken
};

ParsedTarget ParseTarget(std::string_view target);

class WebRoutes {
  public:
    // listeningPort: the port actually bound (used when no public port is set).
    WebRoutes(const ServerSettings& settings, int listeningPort);

    WebResponse Answer(const WebRequest& request) const;
    // Set once the port is bound, before any request is answered.
    void SetListeningPort(int port) { listeningPort_ = port; }
    // The run-time maintenance the web configuration reports (else the settings').
    void SetMaintenance(const Maintenance* maintenance) { maintenance_ = maintenance; }
    // The development social provider to host (null: none), set before the
    // server accepts connections.
    void SetSocialProvider(const DevSocialProvider* provider) { socialProvider_ = provider; }

    // The body of the web configuration answer.
    engine::Json ChooseServer() const;
    // "https://host:port/" as the clients reach this server.
    std::string BaseAddress() const;

  private:
    WebResponse Configuration(const ParsedTarget& target) const;
    WebResponse Picture(std::string_view relative) const;
    WebResponse FileFrom(const std::string& folder, std::string_view name,
                         std::string_view contentType, std::string_view fallback) const;

    const ServerSettings& settings_;
    int listeningPort_;
    const Maintenance* maintenance_ = nullptr;
    const DevSocialProvider* socialProvider_ = nullptr;
};

}  // namespace server
