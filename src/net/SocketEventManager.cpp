/*
 * Builds the login requests as JSON from the game state at the moment of the call. Each builder
 * fills a data object and passes it to Envelope, which puts the code under "en". The builders only
 * return their envelopes and leave sending to the caller; the report is the exception and goes
 * straight to SocketHandler. Where a singleton is absent, a default value goes out in its place.
 */
#include "net/SocketEventManager.h"

#include "core/GS.h"
#include "core/SessionConstants.h"
#include "net/LoginProcess.h"
#include "net/NetworkCheck.h"
#include "net/SocketHandler.h"
#include "net/TennisConfig.h"

namespace {

std::string DeviceType() {
    if (TennisConfig::Inst && !TennisConfig::Inst->deviceTyp.empty())
        return TennisConfig::Inst->deviceTyp;
    return "android";
}

float Version() {
    return TennisConfig::Inst ? TennisConfig::Inst->Version : 0.f;
}

// _Speed is 0 until a NetworkCheck has been constructed; 0 is no rating, so 1 goes out instead.
int Speed() {
    return NetworkCheck::_Speed > 0 ? NetworkCheck::_Speed : NetworkCheck::kSlowSpeed;
}

}  // namespace

engine::Json SocketEventManager::Envelope(const char* code, engine::Json data) {
    engine::Json envelope = engine::Json::object();
    envelope["en"] = code;
    envelope["data"] = std::move(data);
    return envelope;
}

engine::Json SocketEventManager::RLR() {
    std::string userId = LoginProcess::StoredUserId();
    if (userId.empty() && GS::Inst) userId = GS::Inst->userInfo.ID;
    // A side effect inside a builder: building the envelope, here or through FBRLR, changes the
    // game state even if it is never sent.
    if (GS::Inst) GS::Inst->isTournament = false;
    engine::Json data = engine::Json::object();
    data["UserId"] = userId;
    data["det"] = DeviceType();
    // Carries the rejoin flag, not a table's id; false without GS.
    data["tableId"] = GS::Inst && GS::Inst->isCanRejoin;
    data["speed"] = Speed();
    data["secret"] = LoginProcess::StoredSecret();
    return Envelope("RLR", std::move(data));
}

engine::Json SocketEventManager::FBRLR() {
    engine::Json envelope = RLR();
    // The nested envelope keeps its own "en" and "data", so the id, for example, sits at
    // data.fdata.data.id, and "det" and "speed" appear at both levels.
    envelope["data"]["fdata"] = FBSignup();
    return envelope;
}

engine::Json SocketEventManager::FBSignup() {
    const LoginProcess* login = LoginProcess::Inst;
    engine::Json data = engine::Json::object();
    data["id"] = login ? login->ID : "";
    data["un"] = login ? SessionConstants::FilterTxt(login->Name) : "";
    data["email"] = login ? login->EmailID : "";
    data["at"] = GS::Inst ? GS::Inst->AT : "";
    data["sno"] = GS::Inst ? GS::Inst->DEVICE_ID : "";
    data["dids"] = GS::Inst ? GS::Inst->TOKEN : "";
    data["det"] = DeviceType();
    data["os"] = SessionConstants::OSInfo;
    data["dc"] = SessionConstants::DVCInfo;
    data["ver"] = Version();
    data["speed"] = Speed();
    data["ult"] = "FBSignup";
    data["prms"] = GS::Inst ? GS::Inst->PER : "";
    return Envelope("FBSignup", std::move(data));
}

engine::Json SocketEventManager::GuestSignUp() {
    engine::Json data = engine::Json::object();
    data["ult"] = "guest";
    data["det"] = DeviceType();
    data["sno"] = GS::Inst ? GS::Inst->DEVICE_ID : "";
    data["dids"] = GS::Inst ? GS::Inst->TOKEN : "";
    data["os"] = SessionConstants::OSInfo;
    data["ver"] = Version();
    data["speed"] = Speed();
    data["dc"] = SessionConstants::DVCInfo;
    return Envelope("GuestSignup", std::move(data));
}

engine::Json SocketEventManager::Logout() {
    return Envelope("LOGOUT", engine::Json::object());
}

void SocketEventManager::SubmitReportTOFirebase(float start, float comp, float exit) {
    engine::Json data = engine::Json::object();
    // The enum's numeric value goes to the server, so changing the values of GameMode changes the
    // report.
    data["gt"] = GS::Inst ? static_cast<int>(GS::Inst->gameMode) : 0;
    data["start"] = start;
    data["comp"] = comp;
    data["exit"] = exit;
    // Without a SocketHandler the report is dropped with no log line.
    if (SocketHandler::Inst) SocketHandler::Inst->SendData(Envelope("TRACKREPO", std::move(data)));
}
