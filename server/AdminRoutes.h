#pragma once
// The administrator's switches, over HTTP from this machine only:
//
//   GET  /admin/maintenance                                   the current state
//   POST /admin/maintenance?action=announce&start_after=SECONDS
//   POST /admin/maintenance?action=start&remove_after=SECONDS
//   POST /admin/maintenance?action=end
//
// Each needs the header "Authorization: Bearer <admin_token>". Without an
// admin_token setting the endpoint does not exist (404, like any unknown path);
// a request from another machine or with a wrong token is refused (403) and
// logged without the token. Answers are JSON: {"phase", "start_after", "remove_after"}.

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
};

class AdminRoutes {
  public:
    AdminRoutes(std::string token, Maintenance& maintenance, SessionHub& hub);

    // nullopt for a path that is not the administrator's.
    std::optional<WebResponse> Answer(const AdminRequest& request) const;

    static bool IsAdminPath(std::string_view target);

  private:
    bool Authorised(const AdminRequest& request) const;

    std::string token_;
    Maintenance& maintenance_;
    SessionHub& hub_;
};

}  // namespace server
