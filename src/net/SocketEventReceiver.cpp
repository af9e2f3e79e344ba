/*
 * Passes each server message through a chain of gates: it needs a code, a catalogue entry and a
 * fitting scene before RunOwnPart changes the game state and decides whether RunOwners calls the
 * registered handlers. The scene is read once per message, so both stages work from the same lobby
 * and match flags. Routes are kept per code with their owner's life token, which is tested before
 * each call. Separately, trips to the background are counted, and a real return during a match
 * either renews the online session or opens the offline pause screen.
 */
#include "net/SocketEventReceiver.h"

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "core/SceneNames.h"
#include "core/ScreenNames.h"
#include "core/TennisEventManager.h"
#include "engine/ApplicationFocus.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "net/SocketHandler.h"
#include "protocol/LogForm.h"
#include "protocol/MessageCatalogue.h"

namespace {

using protocol::Scenes;

// Lets Data return a reference when there is nothing to refer to; a local value would dangle.
const engine::Json kNull;

bool Passes(Scenes guard, bool inLobby, bool inMatch) {
    switch (guard) {
        case Scenes::Lobby:
            return inLobby;
        case Scenes::Match:
            return inMatch;
        case Scenes::Any:
        // Mixed passes in every scene, so any choice by scene for such a code has to be made
        // later, in RunOwnPart or the handlers.
        case Scenes::Mixed:
            return true;
        case Scenes::Ignored:
            return false;
    }
    return false;
}

}  // namespace

SocketEventReceiver::SocketEventReceiver() {
    SocketHandler::OnSocketResponse.Subscribe(
        *this, [this](const engine::Json& envelope) { ReceiveData(envelope); });
    engine::ApplicationFocus::Subscribe(*this, [this](bool paused) { OnApplicationPause(paused); });
}

SocketEventReceiver::~SocketEventReceiver() = default;

const engine::Json& SocketEventReceiver::Data(const engine::Json& envelope) {
    if (!envelope.is_object()) return kNull;
    auto it = envelope.find("data");
    return it == envelope.end() ? kNull : *it;
}

void SocketEventReceiver::Register(std::string_view code, const engine::Object& owner,
                                   Handler handler) {
    // ReceiveData drops codes that are not in the catalogue, so such a handler could never run;
    // refusing it here makes a misspelt code visible.
    if (!protocol::FindMessage(code, protocol::Direction::ToClient)) {
        engine::log::Error("dispatcher: \"" + std::string(code) + "\" is not a server message");
        return;
    }
    auto& routes = routes_[std::string(code)];
    // Dead routes are removed only here, so a screen that is created again and again does not pile
    // them up. Elsewhere they are just skipped.
    std::erase_if(routes, [](const Route& r) { return !engine::Alive(r.owner); });
    routes.push_back({owner.life(), std::move(handler)});
}

bool SocketEventReceiver::HasOwner(std::string_view code) const {
    auto it = routes_.find(code);
    if (it == routes_.end()) return false;
    // The list may hold nothing but dead routes, so finding it is not enough.
    for (const Route& r : it->second)
        if (engine::Alive(r.owner)) return true;
    return false;
}

void SocketEventReceiver::ReceiveData(const engine::Json& envelope) {
    std::optional<std::string> code = engine::json::ReadText(envelope, "en");
    if (!code) {
        engine::log::Warning("dispatcher: a message without \"en\" dropped");
        return;
    }
    const protocol::MessageEntry* entry =
        protocol::FindMessage(*code, protocol::Direction::ToClient);
    if (!entry) {
        engine::log::Info("dispatcher: unknown code \"" + protocol::ShortCode(*code) +
                          "\" ignored");
        return;
    }
    if (entry->scenes == Scenes::Ignored) return;
    // Without GS the scene is empty and both flags are false: lobby and match messages are
    // dropped, while those for any scene still pass.
    std::string scene = GS::Inst ? GS::Inst->GetCurrentScene() : std::string();
    bool inLobby = scene == scene::Menu;
    bool inMatch = scene == scene::TableTennis;
    if (!Passes(entry->scenes, inLobby, inMatch)) {
        engine::log::Info("dispatcher: \"" + *code + "\" dropped in scene \"" + scene + "\"");
        return;
    }
    // False means the message is finished, perhaps with the owners already run, so the "dropped"
    // line below must not be logged for it.
    if (!RunOwnPart(*code, envelope, inLobby, inMatch)) return;
    if (!RunOwners(*code, envelope))
        engine::log::Info("dispatcher: \"" + *code + "\" dropped, no " +
                          std::string(protocol::FeatureName(entry->owner)) + " in scene \"" +
                          scene + "\"");
}

bool SocketEventReceiver::RunOwners(const std::string& code, const engine::Json& envelope) {
    auto it = routes_.find(code);
    if (it == routes_.end()) return false;
    // A handler may register or load scenes; run a snapshot of the live routes.
    std::vector<Route> live;
    for (const Route& r : it->second)
        if (engine::Alive(r.owner)) live.push_back(r);
    for (const Route& r : live) {
        if (!engine::Alive(r.owner)) continue;  // destroyed by an earlier handler
        // Caught per handler, so that one failure does not keep the message from the remaining
        // owners.
        try {
            r.handler(envelope);
        } catch (const std::exception& e) {
            engine::log::Error("dispatcher: the handler of \"" + code + "\" failed: " + e.what());
        }
    }
    // Tells whether there were live owners, not whether their handlers succeeded: one that threw
    // still counts.
    return !live.empty();
}

bool SocketEventReceiver::RunOwnPart(const std::string& code, const engine::Json& envelope,
                                     bool inLobby, bool inMatch) {
    GS* gs = GS::Inst;
    const engine::Json& data = Data(envelope);
    if (code == "ERROR") {
        // Logged here; an owner that sent the refused request may act on it
        // (the login forgets a refused session).
        engine::log::Info("<color=red><b>ERROR OCCURED</b></color>");
        return true;
    }
    // The branches below use gs without a test. Without it the message still goes on to its
    // owners.
    if (!gs) return true;
    if (code == "AnotherLogin") {
        CheckAnotherLogin(envelope);
        return true;
    }
    if (code == "NWCR") {
        gs->isReceivedNwError = true;
        // Anything but an object is stored as an empty object, so NwErrorInfo has the same shape
        // in each case.
        gs->NwErrorInfo = data.is_object() ? data : engine::Json::object();
        gs->LoadNextScene(scene::Menu);
        return false;
    }
    if (code == "PRCR") {
        // Cleared before the scene is looked at, so it happens even where the message then goes no
        // further.
        gs->SetPrevMatch(0);
        if (inMatch) {
            gs->isCanRejoin = false;
            gs->isTournament = false;
            gs->LoadNextScene(scene::Menu);
            return false;
        }
        if (inLobby) {
            TennisEventManager::OpenScreen(screen::DashBoard);
            if (Loading::Inst) Loading::Inst->HideLodingIndicator();
            return true;  // the header shows itself
        }
        return false;
    }
    if (code == "TIME_START" || code == "TIME_STOP" || code == "CLR") {
        // The owners run before the mode changes, so they still see the old gameMode; it becomes
        // Online even if nobody handled the message. Returning false then keeps ReceiveData from
        // running them a second time.
        bool handled = RunOwners(code, envelope);
        gs->gameMode = GameMode::Online;
        if (!handled) engine::log::Info("dispatcher: \"" + code + "\" dropped, no match");
        return false;
    }
    if (code == "BETLISTR") {
        gs->SetPrevMatch(0);
        return inLobby;
    }
    if (code == "CHECKCOINSR") {
        gs->isCanRePlay = false;
        return true;
    }
    if (code == "OFR") {
        engine::json::FieldReader r(data, "OFR");
        float coins = 0;
        bool table = false;
        // Both fields are required: if either cannot be read, nothing is changed or opened.
        if (!r.Get("coins", coins) || !r.Get("table", table)) return false;
        if (inMatch) {
            // In the match only `table` decides: true sets a flag and stays, false leaves for the
            // menu. The amount matters only outside it.
            if (table) {
                gs->isReceivedNotEnoughCoin = true;
            } else {
                gs->isCoinavailable = true;
                gs->LoadNextScene(scene::Menu);
            }
            return false;
        }
        if (coins == 0) {
            RunOwners(code, envelope);  // the not-enough dialog sets its labels for coins
            TennisEventManager::OpenScreen(screen::NotEnough);
        } else {
            TennisEventManager::OpenScreen(screen::SelectCoin);
        }
        return false;
    }
    if (code == "GCR") {
        // The preference goes in whatever scene the message passes, but the owners hear of it only
        // in the lobby.
        CheckPrefebRemove(prefs::ground.name);
        return inLobby;
    }
    if (code == "RC") {
        if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
        if (inLobby) TennisEventManager::OpenScreen(screen::DashBoard);
        return false;
    }
    // Balances are whole numbers, kept as their integer text; anything else is dropped.
    if (code == "update_coins") {
        std::optional<long long> coins = engine::json::ReadLong(data, "coins");
        if (!coins) {
            engine::log::Warning("dispatcher: \"update_coins\" without a whole \"coins\"; dropped");
            return false;
        }
        // The profile is updated in any scene, the display only in the lobby: 1500 is kept as
        // "1500" and passed on as that text.
        gs->userInfo.Coins = std::to_string(*coins);
        if (inLobby) TennisEventManager::UpdateCoins(gs->userInfo.Coins);
        return false;
    }
    if (code == "update_rackets") {
        std::optional<long long> rackets = engine::json::ReadLong(data, "rackets");
        if (!rackets) {
            engine::log::Warning(
                "dispatcher: \"update_rackets\" without a whole \"rackets\"; dropped");
            return false;
        }
        gs->userInfo.Rackets = std::to_string(*rackets);
        return inLobby;
    }
    if (code == "NER") {
        if (Loading::Inst) Loading::Inst->HideLodingIndicator();
        return !inMatch;  // the not-enough dialog, outside the match
    }
    if (code == "IBCU") {
        std::optional<std::string> count = engine::json::ReadText(data, "inboxcount");
        if (!count) return false;
        gs->userInfo.Inbox = *count;
        return true;
    }
    if (code == "ACBUYR") {
        // The waiting action gets the whole envelope as text here, but only the code in the next
        // branch. With no action set, the message ends without a log line.
        if (gs->CellActionHandler.IsSet())
            gs->CellActionHandler.OnSuccess(engine::json::Print(envelope));
        return false;
    }
    if (code == "IDR" || code == "BRBR" || code == "BRJR" || code == "BAR" || code == "UBR") {
        if (gs->CellActionHandler.IsSet()) gs->CellActionHandler.OnSuccess(code);
        return false;
    }
    if (code == "REFBATR") {
        std::optional<int> inf = engine::json::ReadInt(data, "inf");
        // A missing "inf" counts like 0: the owners run for 1 but not for 0 or for none.
        return inf && *inf > 0;
    }
    return true;
}

void SocketEventReceiver::CheckPrefebRemove(std::string_view key) {
    // A name that prefs::Find does not know is ignored without a log line.
    if (const prefs::Key* k = prefs::Find(key)) prefs::CheckPrefebRemove(*k);
}

void SocketEventReceiver::CheckAnotherLogin(const engine::Json& /*envelope*/) {
    // In the match the HUD shows its alert; elsewhere the dashboard shows it
    // now or, from the flag, when it is next created.
    GS* gs = GS::Inst;
    // A substring test, unlike the equality in ReceiveData: a scene whose name merely contains the
    // match scene's name also counts as the match.
    bool inMatch = gs && gs->GetCurrentScene().find(scene::TableTennis) != std::string::npos;
    if (gs && !inMatch) gs->isAnotherFBLogin = true;
}

void SocketEventReceiver::SetPauseScreenOpener(const engine::Object& owner,
                                               std::function<void()> open) {
    // A later call replaces the earlier opener. The life token is kept beside it so that
    // HandleOnAppFocus can skip it once the owner is gone.
    pauseOwner_ = owner.life();
    openPauseScreen_ = std::move(open);
}

bool SocketEventReceiver::ShouldIgnoreBackground() const {
    if (GS::Inst && GS::Inst->isFBLoginFlow) return true;
    return prefs::GetString(prefs::SSN).empty();
}

void SocketEventReceiver::OnApplicationPause(bool isPause) {
    engine::log::Info(">>>>>>>>>>>>>>>>>>>>>>>>");
    if (ShouldIgnoreBackground()) {
        // A return while nobody is signed in still counts: the one reported at
        // start-up must not be taken for a real return once the player signs in.
        bool signedOut = !(GS::Inst && GS::Inst->isFBLoginFlow);
        // Signed-out returns raise fc to 1 at most, below the 2 that HandleOnAppFocus asks for.
        // During the login flow nothing is counted.
        if (!isPause && signedOut && fc == 0) ++fc;
        return;
    }
    if (isPause) {
        pt = static_cast<float>(engine::Time::realtimeSinceStartup());
        ++pc;
        return;
    }
    engine::log::Info("call pause");
    ++fc;
    HandleOnAppFocus();
}

void SocketEventReceiver::HandleOnAppFocus() {
    // The start-up report makes fc 1, so the first real return makes it 2 and is the first to act.
    if (fc < 2 || prefs::GetString(prefs::SSN).empty()) return;
    GS* gs = GS::Inst;
    if (!gs || gs->GetCurrentScene() != scene::TableTennis) return;
    if (gs->gameMode == GameMode::Online) {
        // Wait, reconnect and sign in again: the server's answer picks the scene.
        gs->LoadNextScene(scene::Wait);
        // The "close" event that follows makes SocketHandler start its reconnection; if the socket
        // is not connected, Close does nothing.
        if (SocketHandler::Inst) SocketHandler::Inst->Close();
        return;
    }
    engine::log::Info("Open pause");
    if (openPauseScreen_ && engine::Alive(pauseOwner_)) openPauseScreen_();
}
