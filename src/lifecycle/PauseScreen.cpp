/*
 * Opens, closes and drives the pause panel by scaling one node, with two flags that remember
 * whether the exit box stands in front of it. Button taps arrive as text through one registered
 * handler, and a per-frame check brings the panel back after the exit box. Opening, closing and
 * that swap share the tween panel_, so each cancels the running one before it starts its own.
 */
#include "lifecycle/PauseScreen.h"

#include "core/GS.h"
#include "core/PreferenceKeys.h"
#include "core/UITransition.h"
#include "engine/Ease.h"
#include "engine/Runtime.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/NodeTweens.h"
#include "match/HUDAssets.h"
#include "match/HUDManager.h"

namespace {

bool OnlineMatch() {
    return GS::Inst && GS::Inst->gameMode == GameMode::Online;
}

void SetScale(engine::ui::Node& node, float s) {
    node.localScale = {s, s, s};
}

}  // namespace

PauseScreen::PauseScreen(engine::ui::Node& root)
    : screen(root.Require("PauseScreen")),
      PauseOptionsObj(screen.Require("PauseOptionsObj")),
      ResumeBtn(screen.Require("ResumeBtn")),
      BackBtn(screen.Require("BackBtn")),
      SoundIcon(screen.Require("SoundIcon")),
      exitBox(root.Require("AlertBoxObj")) {
    const bool online = OnlineMatch();
    BackBtn.SetActive(online);
    ResumeBtn.SetActive(!online);
    SetScale(PauseOptionsObj, 0);
    HUDLinks::pause = this;
    engine::ui::Handlers::Register(*this, "PauseScreen.OnPauseOptionSelect",
                                   [this](const std::string& arg) { OnPauseOptionSelect(arg); });
    engine::OnUpdate(*this, [this] { BringPanelBack(); });
}

PauseScreen::~PauseScreen() {
    // Clears the link only while it still points here, so a newer screen that has already
    // registered itself keeps its own.
    if (HUDLinks::pause == this) HUDLinks::pause = nullptr;
}

void PauseScreen::ShowIcon(bool soundOn) {
    if (!SoundIcon.image) SoundIcon.image.emplace();
    // Copied by value: without a HUDAssets instance the icons come from a temporary that is gone
    // after this statement.
    SwingIcons icons = HUDAssets::Inst ? HUDAssets::Inst->SoundSprite : HUDAssets().SoundSprite;
    SoundIcon.image->sprite = soundOn ? icons.Normal : icons.Selected;
}

void PauseScreen::Start() {
    const bool on = prefs::GetString(prefs::SFX) == "ON";
    ShowIcon(on);
    HUDLinks::Mute(!on);
}

void PauseScreen::ScalePanel(float to) {
    panel_.Cancel();
    if (!engine::Runtime::Inst) {
        SetScale(PauseOptionsObj, to);
        return;
    }
    panel_ = engine::ui::ScaleTo(*this, PauseOptionsObj, {to, to, to}, kPanelSeconds)
                 .setEase(engine::Ease::OutExpo)
                 .setIgnoreTimeScale(true);
}

// The exit box is closing (its answer was "Cancel") while this screen stays
// open: the panel grows back as the box shrinks.
void PauseScreen::BringPanelBack() {
    if (!exitBoxOpen_) return;
    const bool large = exitBox.localScale.x >= 0.5f;
    if (large) exitBoxShown_ = true;
    // A small box may be opening or closing, so the flag tells them apart. At scale 0.3 on the way
    // up this still waits, 0.6 sets exitBoxShown_, and 0.4 on the way down clears both flags and
    // grows the panel.
    if (!exitBoxShown_ || large) return;
    exitBoxOpen_ = exitBoxShown_ = false;
    if (screen.active) ScalePanel(1);
}

void PauseScreen::MovePauseScreen(bool in) {
    // Ends the wait for the exit box, so its closing cannot start another panel tween against this
    // move.
    exitBoxOpen_ = exitBoxShown_ = false;
    panel_.Cancel();
    const bool timed = engine::Runtime::Inst != nullptr;
    if (!in && timed) engine::Time::setTimeScale(1);
    if (UITransition::Inst)
        UITransition::Inst->MoveStrips(in ? kStripsOut : 0, in ? 0 : kStripsOut);
    const float to = in ? 1.f : 0.f;
    if (!timed) {
        SetScale(PauseOptionsObj, to);
        if (!in) screen.SetActive(false);
        return;
    }
    if (in) screen.SetActive(true);
    panel_ = engine::ui::ScaleTo(*this, PauseOptionsObj, {to, to, to}, kPanelSeconds)
                 .setEase(engine::Ease::OutExpo)
                 .setIgnoreTimeScale(true);
    if (!in) panel_.setOnComplete([this] { screen.SetActive(false); });
}

void PauseScreen::OnPauseOptionSelect(const std::string& arg) {
    HUDLinks::Click();
    if (arg == "Resume") {
        if (HUDManager::Inst) HUDManager::Inst->ClearPause();
        if (GS::Inst) GS::Inst->isCanTouchUI = true;
        MovePauseScreen(false);
    } else if (arg == "Menu") {
        // Leaves before the panel shrinks: with no box opened, nothing would bring it back.
        if (!HUDManager::Inst) return;
        HUDManager::Inst->ShowAlertBox(true);
        exitBoxOpen_ = true;
        exitBoxShown_ = false;
        ScalePanel(0);
    } else if (arg == "sound") {
        ToggleSound();
    }
}

// Any stored value other than "ON" counts as off, here and in Start, so the next tap turns the
// sound on.
void PauseScreen::ToggleSound() {
    if (prefs::GetString(prefs::SFX) == "ON") {
        HUDLinks::Mute(true);
        ShowIcon(false);
        prefs::SetString(prefs::SFX, "OFF");
    } else {
        HUDLinks::Mute(false);
        ShowIcon(true);
        prefs::SetString(prefs::SFX, "ON");
    }
    prefs::Save();
}
