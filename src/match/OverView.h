#pragma once
// The head-to-head overview that opens an online match: both players' names,
// pictures and records (win probability, matches played, matches won) shown
// for three seconds over the table; then play starts (PlayingStart).
//
// Start() runs when the match scene starts: it does nothing in the tutorial,
// offline, in a rejoined match (which resumes on its own) or when a kept
// result is to be shown. Otherwise the panel fades in over 0.5 s, stays 3 s
// of real time, fades out and hides, and the controller starts the match.
// Destroying it cancels the wait and the fades.
//
// Nodes below the root given to the constructor: "OverView" (with a group)
// holding "PlayerInfo" and "OppInfo", each with its picture ("PlayerIcon",
// "OppIcon") and the texts <side>"Name", <side>"WinProbTxt",
// <side>"TotalmatchTxt", <side>"TotalwinTxt".

#include <memory>
#include <string>

#include "core/OverViewInfo.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/ui/Node.h"

class IMGLoader;

class OverView : public engine::Object, public engine::Singleton<OverView> {
  public:
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kShownSeconds = 3.f;

    struct UIOverviewInfo {
        engine::ui::Node &Name, &WinProbTxt, &TotalmatchTxt, &TotalwinTxt;
    };

    explicit OverView(engine::ui::Node& root);
    ~OverView() override;

    void Start();

    // Scales the panel to 1 (true) or 0.
    void isShow(bool val);
    void SetData(UIOverviewInfo& uiInfo, const OverViewInfo& info);
    // Fades the panel's group from alpha a to b, ignoring the time scale.
    void SetHUD(float a, float b);
    bool shown() const { return panel_.localScale.x > 0; }
    bool running() const { return routine_.running(); }

    engine::ui::Node& panel_;
    UIOverviewInfo PlayerInfo, OppInfo;

  private:
    engine::Routine Show();

    std::unique_ptr<IMGLoader> PlayerIcon, OppIcon;
    engine::RoutineHandle routine_;
    engine::Tween fade_;
};
