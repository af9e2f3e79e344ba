#pragma once
// The login data shared by the login flow and the socket session. The socket
// session reads and clears LastCallFB when a reconnected socket opens; the
// login requests themselves are built and sent by the login flow.
// Lives on the persistent game-data object.

#include <string>

#include "engine/Object.h"

class LoginProcess : public engine::Object, public engine::Singleton<LoginProcess> {
  public:
    std::string ID, Name, EmailID;  // the social account, sent by "FBSignup"
    std::string AT;                 // social access token
    std::string Permissions;        // granted social permissions
    std::string Session;            // "GUEST", "FB" or ""
    bool LastCallFB = false;  // the next login after a reconnection is the social one ("FRLR")
    std::string l_error;      // text of the last social-login error
};
