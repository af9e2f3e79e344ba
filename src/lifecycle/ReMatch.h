#pragma once
// The rematch of an online match with the same opponent, agreed on the
// result screen by both players, and the replay of an offline match against
// the same robot. Lives with the match scene (ReMatch::Inst); both flags
// start false with every match scene.
//
// Online: each side's rematch starts 1 s (real time) after the later of its
// own tap and the opponent's "REMATCHR"; "REMATCHC" (the opponent will not)
// offers a new match instead. The lobby then takes over (the toss screen
// finds MatchData::isgotRematch).
// Handler: "ReMatch.OnReplay" ("rematch" or "replay", the tapped button).

#include <string>

#include "engine/Object.h"

class ReMatch : public engine::Object, public engine::Singleton<ReMatch> {
  public:
    static constexpr float kStartDelay = 1.f;

    ReMatch();
    ~ReMatch() override;

    bool isRematchClicked = false;
    bool isGotReplayfromOpp = false;

    void OnReplay(const std::string& btn);
    // 1 for "REMATCHR", -1 for "REMATCHC" (only in the match scene).
    void OnReplayByOpp(int res);
    void StartRematch();

  private:
    void StartRematchLater();
};
