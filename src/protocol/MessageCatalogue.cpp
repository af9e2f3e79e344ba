/*
 * Holds the table of event codes and answers lookups in it. Three small constexpr builders fill
 * the columns that are the same for a whole kind of message, so a row states only what differs.
 * FindMessage builds one hash index per direction from the table on its first call and then only
 * reads it. The table and the index live until the program ends, so the spans, pointers and views
 * handed out stay valid and callers own nothing.
 */
#include "protocol/MessageCatalogue.h"

#include <array>
#include <string>
#include <unordered_map>

namespace protocol {
namespace {

using enum Feature;
// Directions are named from the client's side: in is what the client receives, out is what it
// sends.
constexpr Direction kIn = Direction::ToClient;
constexpr Direction kOut = Direction::ToServer;

// Carrier and beforeLogin have meaning only for requests, so server messages get the fixed fillers
// Req and false. Code that reads either field should look at the direction first.
constexpr MessageEntry Server(std::string_view code, Feature owner, Scenes scenes) {
    return {code, kIn, owner, scenes, Carrier::Req, false};
}
// Scenes has meaning only for server messages, so it is fixed at Any here. A request needs a
// player unless its row passes true, so a new row that leaves the argument out is closed to
// sessions without one.
constexpr MessageEntry Request(std::string_view code, Feature owner, bool beforeLogin = false) {
    return {code, kOut, owner, Scenes::Any, Carrier::Req, beforeLogin};
}
// For requests carried by the "chat" event, whose envelope is plain, instead of "req".
// Carrier::Chat is written out in full because a bare Chat means the feature here. There is no
// beforeLogin parameter, so a chat request cannot be opened to a session without a player.
constexpr MessageEntry ChatRequest(std::string_view code, Feature owner) {
    return {code, kOut, owner, Scenes::Any, Carrier::Chat, false};
}

constexpr Scenes kAny = Scenes::Any;
constexpr Scenes kLobby = Scenes::Lobby;
constexpr Scenes kMatch = Scenes::Match;
constexpr Scenes kMixed = Scenes::Mixed;

// The array takes its length from the rows, so adding one needs no count changed elsewhere. A code
// should appear once per direction, because the index keeps only the first row for a repeated
// pair. The same code may stand in both halves, as "CLR" does, since each direction has its own
// index.
constexpr auto kCatalogue = std::to_array<MessageEntry>({
    // Server -> client.
    Server("user_data", Login, kAny),
    Server("config", Config, kAny),
    Server("AnotherLogin", Dispatcher, kAny),
    Server("ERROR", Dispatcher, kAny),
    Server("NWCR", Dashboard, kAny),
    Server("RLRR", Rematch, kAny),
    Server("Mmn", Timers, kAny),
    Server("Mmr", Timers, kAny),
    Server("BCTR", Timers, kAny),
    Server("ROUND_TIME_START", Tournament, kAny),
    Server("TUD", Tournament, kAny),
    Server("HTHR", Result, kAny),
    Server("PRCR", Rematch, kAny),
    Server("REMATCHR", Rematch, kMatch),
    Server("REMATCHC", Rematch, kMatch),
    Server("TIME_START", InMatch, kMatch),
    Server("TIME_STOP", InMatch, kMatch),
    Server("CLR", InMatch, kMatch),
    Server("TIME_OUT", InMatch, kMatch),
    Server("LETR", InMatch, kMatch),
    Server("SLRR", InMatch, kMatch),
    Server("FTR", InMatch, kMatch),
    Server("BETLISTR", Bet, kMixed),
    Server("CHECKCOINSR", Bet, kAny),
    Server("OFR", Bet, kAny),
    Server("PRR", Matchmaking, kLobby),
    Server("PD", Matchmaking, kLobby),
    Server("TSR", Matchmaking, kLobby),
    Server("TSPR", Matchmaking, kLobby),
    Server("FINALTABLER", Matchmaking, kLobby),
    Server("GCR", Matchmaking, kMixed),
    Server("FPRR", Matchmaking, kMixed),
    Server("BFRR", Matchmaking, kMixed),
    Server("CFPRR", Matchmaking, kLobby),
    Server("CBR", Dashboard, kLobby),
    Server("REFBATR", Dashboard, kAny),
    Server("NEC", Dashboard, kLobby),
    Server("RC", Dashboard, kMixed),
    Server("update_coins", Header, kAny),
    Server("update_rackets", Header, kAny),
    Server("CTRR", Header, kLobby),
    Server("NER", Header, kAny),
    Server("COINS_STORER", Store, kLobby),
    Server("RACKETS_STORER", Store, kLobby),
    Server("ACR", Customisation, kLobby),
    Server("ACSAVER", Customisation, kLobby),
    Server("ACBUYR", Customisation, kAny),
    Server("UPDATEAPROFILER", Profile, kLobby),
    Server("FFLR", Buddies, kLobby),
    Server("BLR", Buddies, kLobby),
    Server("BOLR", Buddies, kLobby),
    Server("OFL", Buddies, kAny),
    Server("FRR", Buddies, kAny),
    Server("IDR", Inbox, kAny),
    Server("BRBR", Profile, kAny),
    Server("BRJR", Inbox, kAny),
    Server("BAR", Inbox, kAny),
    Server("UBR", Buddies, kAny),
    Server("MESSAGER", Chat, kLobby),
    Server("MESSAGE_ADMINR", Chat, kLobby),
    Server("SMR", Chat, kLobby),
    Server("SM_ADMINR", Chat, kLobby),
    Server("INBOXR", Inbox, kAny),
    Server("NLR", Inbox, kLobby),
    Server("IBC", Inbox, kLobby),
    Server("IBCU", Inbox, kAny),
    Server("BRR", Inbox, kLobby),
    Server("LBG", Leaderboard, kLobby),
    Server("LBF", Leaderboard, kLobby),
    Server("NOTIFICATIONR", Settings, kLobby),
    Server("FEEDBACKR", Settings, kAny),
    Server("AVATARR", Profile, Scenes::Ignored),
    Server("INFOR", Profile, Scenes::Ignored),

    // Client -> server. Only the login requests (and the crash report that may
    // precede them) are taken from a session that has no player yet.
    Request("RLR", Login, true),
    Request("GuestSignup", Login, true),
    Request("FBSignup", Login, true),
    Request("LOGOUT", Login),
    Request("TRACKREPO", Login, true),
    Request("startTour", Login),
    Request("tourResult", Login),
    Request("BCT", Timers),
    Request("BCTP", Timers),
    Request("PRC", Rematch),
    Request("HOME", Rematch),
    Request("REMATCH", Rematch),
    Request("CLR", InMatch),
    Request("FT", InMatch),
    Request("LET", InMatch),
    Request("SLR", InMatch),
    Request("BETLIST", Bet),
    Request("CHECKCOINS", Bet),
    Request("PR", Matchmaking),
    Request("HSFC", Matchmaking),
    Request("FR", Matchmaking),
    Request("FPR", Matchmaking),
    Request("AFPR", Matchmaking),
    Request("CFPR", Matchmaking),
    Request("TSP", Matchmaking),
    Request("FINALTABLE", Matchmaking),
    Request("TPR", Tournament),
    Request("REFBAT", Dashboard),
    Request("CLAIM_BONUS", Dashboard),
    Request("CB", Dashboard),  // collects the waiting free coins, answered by "CBR"
    Request("CTR", Header),
    Request("COINS_STORE", Store),
    Request("RACKETS_STORE", Store),
    Request("STORE_ORDER", Store),
    Request("AC", Customisation),
    Request("ACBUY", Customisation),
    Request("ACSAVE", Customisation),
    Request("BR", Profile),
    Request("BRB", Profile),
    Request("MESSAGE", Profile),
    Request("FFL", Buddies),
    Request("BL", Buddies),
    Request("BOL", Buddies),
    Request("UB", Buddies),
    Request("MESSAGE_ADMIN", Chat),
    Request("RMC", Chat),
    ChatRequest("SM", Chat),
    ChatRequest("SM_ADMIN", Chat),
    Request("INBOX", Inbox),
    Request("ID", Inbox),
    Request("NL", Inbox),
    Request("BA", Inbox),
    Request("BRJ", Inbox),
    Request("FRIENDS", Leaderboard),
    Request("GLOBAL", Leaderboard),
    Request("NOTIFICATION", Settings),
});

}  // namespace

// The span views the constant table itself, so nothing is copied and a caller may keep it.
std::span<const MessageEntry> MessageCatalogue() {
    return kCatalogue;
}

// Returns nullptr when the code is unknown in that direction, even if the other direction has it:
// "PRC" is found with ToServer but not with ToClient, where the row is "PRCR". The match is exact,
// including case. The pointer leads into the table, so two lookups of one code give the same
// address.
const MessageEntry* FindMessage(std::string_view code, Direction direction) {
    // Every request the server takes is looked up here: one hash per lookup,
    // not a walk over the table. The table is constant, so is the index.
    using Index = std::unordered_map<std::string_view, const MessageEntry*>;
    // Built once, on the first call; the language makes other threads wait for that, and later
    // lookups need no lock because nothing changes the maps. The size 2 matches the two Direction
    // values, which serve as positions (ToServer 0, ToClient 1), so another direction would need a
    // larger array.
    static const std::array<Index, 2> kIndex = [] {
        std::array<Index, 2> index;
        // The loop variable must be a reference: the address stored for each row has to be that of
        // the table's own element, not of a copy that dies with the iteration. The string_view
        // keys are as durable, since they view string literals.
        for (const MessageEntry& entry : kCatalogue)
            index[static_cast<size_t>(entry.direction)].emplace(entry.code, &entry);
        return index;
    }();
    const Index& codes = kIndex[static_cast<size_t>(direction)];
    auto found = codes.find(code);
    return found == codes.end() ? nullptr : found->second;
}

// The returned views point at string literals and never expire. Session has a name although no row
// of the table belongs to it.
std::string_view FeatureName(Feature feature) {
    switch (feature) {
        case Session:
            return "session";
        case Login:
            return "login";
        case Config:
            return "config";
        case Timers:
            return "timers";
        case Dispatcher:
            return "dispatcher";
        case InMatch:
            return "in-match";
        case Matchmaking:
            return "matchmaking";
        case Bet:
            return "bet";
        case Result:
            return "result";
        case Rematch:
            return "rematch";
        case Tournament:
            return "tournament";
        case Dashboard:
            return "dashboard";
        case Header:
            return "header";
        case Store:
            return "store";
        case Customisation:
            return "customisation";
        case Profile:
            return "profile";
        case Buddies:
            return "buddies";
        case Chat:
            return "chat";
        case Inbox:
            return "inbox";
        case Leaderboard:
            return "leaderboard";
        case Settings:
            return "settings";
    }
    // Reached only by a value outside the enum. With no default case, a compiler that checks enum
    // switches can report a feature added without a name.
    return "unknown";
}

}  // namespace protocol
