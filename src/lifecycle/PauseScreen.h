#pragma once
// The pause screen of the match scene (PauseScreen::Inst): opened by the
// overlay (pause button, back key, an offline match coming back from the
// background), it slides in over the two transition strips and offers
// "Resume" (online: "Back", since an online match keeps running), "Menu"
// (the overlay's exit box), "sound" and "Quit" (nothing). The exit box takes
// the option panel's place: the panel shrinks away while the box is open and
// comes back when the box closes with the match still paused.
//
// Moving in: the strips meet (800 -> 0) and the option panel grows to full
// size in 0.2 s; moving out: the time scale goes back to 1, the strips part
// (0 -> 800) and the panel shrinks away. Both on real time, so they play
// while the match is frozen.
//
// Nodes below the root: "PauseScreen" (the screen), "PauseOptionsObj",
// "ResumeBtn", "BackBtn", "SoundIcon", and the overlay's "AlertBoxObj". Handler:
// "PauseScreen.OnPauseOptionSelect".

#include <string>

#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Node.h"
#include "match/HUDLinks.h"

class PauseScreen : public engine::Object,
                    public engine::Singleton<PauseScreen>,
                    public IPauseScreen {
  public:
    static constexpr float kPanelSeconds = 0.2f;
    static constexpr float kStripsOut = 800.f;

    explicit PauseScreen(engine::ui::Node& root);
    ~PauseScreen() override;

    engine::ui::Node& screen;
    engine::ui::Node &PauseOptionsObj, &ResumeBtn, &BackBtn, &SoundIcon;
    engine::ui::Node& exitBox;

    // The sound icon follows the preference "SFX" (the screen's start).
    void Start();
    void MovePauseScreen(bool in) override;
    void OnPauseOptionSelect(const std::string& arg);
    void ToggleSound();

  private:
    void ShowIcon(bool soundOn);
    void ScalePanel(float to);
    void BringPanelBack();
    engine::Tween panel_;
    // "Menu" opened the exit box over this screen; it has grown past half size.
    bool exitBoxOpen_ = false;
    bool exitBoxShown_ = false;
};
