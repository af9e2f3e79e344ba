#pragma once
// The administrator's switches, over HTTP from this machine only:
//
//   GET  /admin/maintenance                                   the current state
//   POST /admin/maintenance?action=announce&start_after=SECONDS
//   POST /admin/maintenance?action=start&remove_after=SECONDS
//   POST /admin/maintenance?action=end
//   POST /admin/disconnect  {"id": "<player id>"}        cuts that player's connection
//                                                         as a failing network would:
//                                                         {"closed": true|false}
//
// Each needs the header "Authorization: Bearer <admin_token>". Without an
// admin_token setting the endpoint does not exist (404, like any unknown path);
// a request from another machine or with a wrong token is refused (403) and
// logged without the token. The maintenance answers are JSON: {"phase",
// "start_after", "remove_after"}; a bad request answers 400 {"error"}.

#include <optional>
#include <string>

#include "server/Maintenance.h"
#include "server/WebRoutes.h"

namespace server {

class SessionHub;

struct AdminRequest {
    std::string method;
    std::string target;
    std::string authorization;  // the header as sent
    bool fromLoopback = false;
    std::string body;
};

class AdminRoutes {
  public:
    AdminRoutes(std::string token, Maintenance& maintenance, SessionHub& hub);

    // nullopt for a path that is not the administrator's.
    std::optional<WebResponse> Answer(const AdminRequest& request) const;

    static bool IsAdminPath(std::string_view target);

  private:
    bool Authorised(const AdminRequest& request) const;
    WebResponse Maintain(const AdminRequest& request, const ParsedTarget& target) const;
    WebResponse Disconnect(const AdminRequest& request) const;

    std::string token_;
    Maintenance& maintenance_;
    SessionHub& hub_;
};

}  // namespace server
