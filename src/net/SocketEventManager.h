#pragma once
// The login requests' envelopes (SocketEventManager::Inst on the persistent
// game-data object; the builders themselves keep no state). Each builder reads
// the game state when it is called: GS, LoginProcess, TennisConfig,
// NetworkCheck and the device descriptions of SessionConstants. A text that is
// unset goes out as ""; "speed" and "ver" are JSON numbers.
//
// The printed envelope lists a data object's fields in key order (the JSON
// object model keeps them sorted), so the server reads them by name.
//
//   "RLR"          UserId, det, tableId (bool), speed, secret
//   "RLR" (social) the same and "fdata": the whole "FBSignup" envelope as an object
//   "FBSignup"     id, un, email, at, sno, dids, det, os, dc, ver, speed, ult, prms
//   "GuestSignup"  ult "guest", det, sno, dids, os, ver, speed, dc
//   "TRACKREPO"    gt (number), start, comp, exit (numbers)

#include "engine/Json.h"
#include "engine/Object.h"

class SocketEventManager : public engine::Object, public engine::Singleton<SocketEventManager> {
  public:
    // The re-login. "UserId" is the stored session's id (the profile's id when
    // none is stored) and "secret" the stored secret. Building it ends any
    // tournament in progress (GS.isTournament = false).
    static engine::Json RLR();
    // The social re-login: "RLR" carrying "fdata" = FBSignup().
    static engine::Json FBRLR();
    static engine::Json FBSignup();
    static engine::Json GuestSignUp();
    // "LOGOUT" with an empty "data".
    static engine::Json Logout();

    // Sends "TRACKREPO" at once.
    void SubmitReportTOFirebase(float start, float comp, float exit);

  private:
    static engine::Json Envelope(const char* code, engine::Json data);
};
