/*
 * Fills, shows and hides the overview panel, then hands the match on. Start decides whether there
 * is anything to show and launches Show, which writes the texts and pictures while the panel is
 * still at scale 0, reveals it, waits, and calls PlayingStart. Visibility is the panel's scale,
 * while SetHUD works on its alpha.
 */
#include "match/OverView.h"

#include "core/GS.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/NodeTweens.h"
#include "match/HUDLinks.h"
#include "match/PlayingScript.h"
#include "services/IMGLoader.h"

namespace {

void SetText(engine::ui::Node& node, const std::string& value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}

// The side name is also the prefix of its children: "PlayerInfo" holds "PlayerInfoName".
OverView::UIOverviewInfo Side(engine::ui::Node& panel, const std::string& side) {
    engine::ui::Node& block = panel.Require(side);
    return {block.Require(side + "Name"), block.Require(side + "WinProbTxt"),
            block.Require(side + "TotalmatchTxt"), block.Require(side + "TotalwinTxt")};
}

}  // namespace

OverView::OverView(engine::ui::Node& root)
    : panel_(root.Require("OverView")),
      PlayerInfo(Side(panel_, "PlayerInfo")),
      OppInfo(Side(panel_, "OppInfo")),
      PlayerIcon(std::make_unique<IMGLoader>(panel_.Require("PlayerIcon"))),
      OppIcon(std::make_unique<IMGLoader>(panel_.Require("OppIcon"))) {
    if (!panel_.group) panel_.group.emplace();
    isShow(false);
}

OverView::~OverView() = default;

void OverView::Start() {
    isShow(false);
    const GS* gs = GS::Inst;
    if (!gs || gs->_isHelp || gs->gameMode != GameMode::Online || gs->curInningInfo.isRejoined ||
        gs->isResultDeclare)
        return;
    routine_ = engine::StartRoutine(*this, Show());
}

engine::Routine OverView::Show() {
    // Start has checked GS::Inst, and gs is read only before the wait.
    const GS& gs = *GS::Inst;
    SetText(PlayerInfo.Name, gs.userInfo.Name);
    SetText(OppInfo.Name, gs.OppInfo.Name);
    HUDLinks::ShowPicture(*PlayerIcon, gs.userInfo.PicUrl, HUDLinks::Online());
    HUDLinks::ShowPicture(*OppIcon, gs.OppInfo.PicUrl, HUDLinks::Online());
    SetData(PlayerInfo, gs.userInfo.overView);
    SetData(OppInfo, gs.OppInfo.overView);
    isShow(true);
    SetHUD(0, 1);
    // The wait starts together with the 0.5 s fade-in, so full alpha lasts about 2.5 s of the 3.
    co_await engine::WaitRealSeconds(kShownSeconds);
    SetHUD(1, 0);
    isShow(false);
    if (PlayingScript::Inst) {
        PlayingScript::Inst->PlayingStart();
    } else {
        engine::log::Warning("OverView: no match controller to start");
    }
}

void OverView::isShow(bool val) {
    const float s = val ? 1.f : 0.f;
    panel_.localScale = {s, s, s};
}

void OverView::SetData(UIOverviewInfo& uiInfo, const OverViewInfo& info) {
    SetText(uiInfo.TotalmatchTxt, info.Totalmatch);
    SetText(uiInfo.TotalwinTxt, info.Totalwin);
    SetText(uiInfo.WinProbTxt, info.WinProb + "%");
}

void OverView::SetHUD(float a, float b) {
    // A fade still running would go on writing the alpha set below.
    fade_.Cancel();
    engine::ui::SetNodeAlpha(panel_, a);
    // Without a runtime the end value is set directly instead of starting a tween.
    if (!engine::Runtime::Inst) {
        engine::ui::SetNodeAlpha(panel_, b);
        return;
    }
    fade_ = engine::ui::AlphaTo(*this, panel_, b, kFadeSeconds).setIgnoreTimeScale(true);
}
