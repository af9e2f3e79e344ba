#pragma once
// The "config" message: the values the clients take from the game server
// (free-coin timer, prices, store and more-games addresses, the robot's
// strength, feature switches, a planned maintenance). Every field is present
// and typed as the clients read it, since a client stops at the first field it
// lacks. Pushed when a session joins and again after its login.

#include <string>

#include "engine/Json.h"
#include "server/Maintenance.h"
#include "server/ServerSettings.h"

namespace server {

// From the server's settings; `picturesAddress` is where this server serves
// its pictures ("S3_URL").
engine::Json ConfigEnvelope(const ServerSettings& settings, const std::string& picturesAddress,
                            const Maintenance::View& maintenance);

}  // namespace server
