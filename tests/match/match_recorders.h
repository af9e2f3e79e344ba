/*
 * Installs one object behind the match's five hook pointers and logs what the match calls on it.
 * Calls go into one list as short text lines, in the order they arrive, so a test can check both
 * the count and the sequence. Sound effects go only to their own list of numbers, and a stroke is
 * logged as text and also kept whole. The object must outlive the match activity it records,
 * because the hooks hold its plain address.
 */
#pragma once
// Recorders of what the match asks of the parts around it (the hooks of
// MatchHooks.h), installed for one test and removed with it.

#include <string>
#include <vector>

#include "match/MatchHooks.h"

namespace match_test {

struct Recorders : IMatchHud, IMatchResult, IMatchSound, IPlayerSide, IMatchReporter {
    // A rig built afterwards keeps these hooks, but its destructor clears them too, so a second
    // rig in the same test would run unrecorded.
    Recorders() {
        MatchHooks::hud = this;
        MatchHooks::result = this;
        MatchHooks::sound = this;
        MatchHooks::player = this;
        MatchHooks::reporter = this;
    }
    ~Recorders() override { MatchHooks::Clear(); }

    std::vector<std::string> calls;
    std::vector<int> effects;
    std::vector<StrokeReport> strokes;
    int Count(const std::string& call) const {
        // The comparison binds before the addition, so an exact match adds 1 and anything else 0;
        // a call logged with ids must be given with them.
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }

    void UpdateScore() override { calls.push_back("UpdateScore"); }
    void UserOppNameDetail() override { calls.push_back("UserOppNameDetail"); }
    void UpdatePlayerProfileImage() override { calls.push_back("UpdatePlayerProfileImage"); }
    void UpdateOppProfileImage() override { calls.push_back("UpdateOppProfileImage"); }
    void Updateflag() override { calls.push_back("Updateflag"); }
    void OnOpenPauseScreen() override { calls.push_back("OnOpenPauseScreen"); }
    void OnCheckFinalStatus() override { calls.push_back("OnCheckFinalStatus"); }
    void PlayEffect(int effect) override { effects.push_back(effect); }
    void avoidCollision() override { calls.push_back("avoidCollision"); }
    void StopTutorials() override { calls.push_back("StopTutorials"); }
    void Invoke_UpdateTutorialTimer() override { calls.push_back("Invoke_UpdateTutorialTimer"); }
    void SendServeStart(const std::string& UID, const std::string& OID) override {
        calls.push_back("FT " + UID + " " + OID);
    }
    void SendStroke(const StrokeReport& stroke) override {
        calls.push_back("CLR " + stroke.UID + " " + stroke.OID);
        strokes.push_back(stroke);
    }
    void SendStartPositions(engine::Vec3, engine::Vec3) override { calls.push_back("CLR up op"); }
    void SendLet(const std::string& UID, const std::string& OID) override {
        calls.push_back("LET " + UID + " " + OID);
    }
    // The text reads "SLR me them OUT", with " net" at the end only when the flag is set.
    void SendPoint(const std::string& UID, const std::string& OID, const std::string& text,
                   bool net) override {
        calls.push_back("SLR " + UID + " " + OID + " " + text + (net ? " net" : ""));
    }
};

}  // namespace match_test
