#pragma once
// What a session gets from the lobby's side of the server before and around
// the game itself:
//   on joining      "config", and "Mmn"/"Mmr" while a maintenance is announced or runs;
//   after a login   "config" again, then the free-coin state "BCTR";
//   "BCT"           -> "BCTR" {"coinsCount", "timer"} (top level), the player's
//                      waiting free coins and the seconds to the next batch; a
//                      further "BCTR" is pushed when that batch is due;
//   "CB"            -> the waiting coins move to the balance: "CBR" {"userId",
//                      "coinsCount"} (top level, the new balance), "update_coins",
//                      and the new "BCTR";
//   "BCTP"          the app went to the background: accepted, nothing to answer
//                   (a match of the player's starts their absence, see OnlineMatch).
// While a maintenance runs every login is refused ("ERROR" "maintenance").

#include <cstdint>
#include <functional>

#include "server/FreeCoinBank.h"
#include "server/GameConfig.h"
#include "server/Maintenance.h"
#include "server/RequestRouter.h"

namespace server {

class LobbyServices {
  public:
    // Unix seconds now (the free-coin bank's clock).
    using WallClock = std::function<std::int64_t()>;
    // Where the pictures are served (known once the port is bound).
    using Address = std::function<std::string()>;

    LobbyServices(const ServerSettings& settings, Address picturesAddress, FreeCoinBank& bank,
                  Maintenance& maintenance, WallClock wallClock);
    void Register(RequestRouter& router);

  private:
    void SendConfig(RequestContext& context) const;
    void SendFreeCoins(RequestContext& context) const;

    const ServerSettings& settings_;
    Address picturesAddress_;
    FreeCoinBank& bank_;
    Maintenance& maintenance_;
    WallClock wallClock_;
};

}  // namespace server
