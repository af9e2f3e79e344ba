// The pause screen: which main button it offers, moving in and out over the
// strips on real time, its options and the sound toggle.

#include "core/PreferenceKeys.h"
#include "match/HUDAssets.h"
#include "result_fixture.h"

namespace {

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class PauseTest : public result_test::ScreensFixture {};

TEST_F(PauseTest, OfflineOffersResumeOnlineOffersBack) {
    Make();
    EXPECT_TRUE(pause().ResumeBtn.active);
    EXPECT_FALSE(pause().BackBtn.active);
    // The old screens are dropped and the mode changed before the second Make(), because the main
    // button is chosen when the screens are set up.
    screens_.reset();
    gs_->gameMode = GameMode::Online;
    Make();
    EXPECT_FALSE(pause().ResumeBtn.active);
    EXPECT_TRUE(pause().BackBtn.active);
}

TEST_F(PauseTest, SoundIconFollowsTheSettingAtStart) {
    struct Case {
        const char* sfx;
        const char* sprite;
        const char* sound;
    } cases[] = {{"ON", HUDAssets::kSoundOn, "unmute"}, {"OFF", HUDAssets::kSoundOff, "mute"}};
    for (const Case& c : cases) {
        // The preference is written before the screens start, since the start is where it is read
        // and applied to icon and sound.
        prefs::SetString(prefs::SFX, c.sfx);
        sounds.clear();
        screens_ = std::make_unique<MatchScreens>(engine::ui::Layout::Load(
            std::string(TT_SOURCE_DIR) + "/assets/layouts/TableTennis.json"));
        screens_->Start();
        EXPECT_EQ(pause().SoundIcon.image->sprite, c.sprite) << c.sfx;
        // Looks for the sound anywhere in the list, so other sounds played at the start do not
        // matter.
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), c.sound), sounds.end()) << c.sfx;
    }
}

TEST_F(PauseTest, TogglingTwiceComesBackToTheFirstValueAndIcon) {
    prefs::SetString(prefs::SFX, "ON");
    Make();
    const std::string first = pause().SoundIcon.image->sprite;
    // Goes through the handler registered under its name, the way a button in the layout reaches
    // it, so this toggle includes the click sound.
    EXPECT_TRUE(engine::ui::Handlers::Call("PauseScreen.OnPauseOptionSelect", "sound"));
    EXPECT_EQ(prefs::GetString(prefs::SFX), "OFF");
    EXPECT_EQ(pause().SoundIcon.image->sprite, HUDAssets::kSoundOff);
    pause().ToggleSound();
    EXPECT_EQ(prefs::GetString(prefs::SFX), "ON");
    EXPECT_EQ(pause().SoundIcon.image->sprite, first);
    // Just one click "sfx0" for two toggles: the first came through the option handler, the second
    // called ToggleSound() directly.
    EXPECT_EQ(sounds, (std::vector<std::string>{"sfx0", "mute", "unmute"}));
}

TEST_F(PauseTest, PauseAndResumeOnRealTime) {
    Make();
    hud().OnOpenPauseScreen();
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(pause().screen.active);
    // 1.1 seconds of frames with the time scale at 0. The panel and strips still arrive, which
    // they could not do on scaled time.
    Run(1.1f);  // frozen game, moving strips and panel
    EXPECT_EQ(pause().PauseOptionsObj.localScale.x, 1);
    EXPECT_EQ(UITransition::Inst->BlueStrip.anchoredPosition.x, 0);
    EXPECT_EQ(UITransition::Inst->YellowStrip.anchoredPosition.x, 0);

    pause().OnPauseOptionSelect("Resume");
    // Flag, time scale and touch are checked before any frame runs: resuming frees the game at
    // once, while the panel is still moving out.
    EXPECT_FALSE(HUDManager::Pause_flag());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(gs_->isCanTouchUI);
    Run(1.1f);
    EXPECT_EQ(pause().PauseOptionsObj.localScale.x, 0);
    // The screen is switched off only once the panel has shrunk away, and the strips then rest at
    // opposite sides, 800 and -800.
    EXPECT_FALSE(pause().screen.active);
    EXPECT_EQ(UITransition::Inst->YellowStrip.anchoredPosition.x, 800);
    EXPECT_EQ(UITransition::Inst->BlueStrip.anchoredPosition.x, -800);
}

TEST_F(PauseTest, MenuOpensTheExitBoxOverThePauseScreen) {
    Make();
    hud().OnOpenPauseScreen();
    pause().OnPauseOptionSelect("Menu");
    Run(0.6f);
    // The box is at full scale although the game is stopped, so it opens on real time as well.
    EXPECT_EQ(hud().AlertBoxObj.localScale.x, 1);
    EXPECT_TRUE(HUDManager::Pause_flag());
    // Leaving from there: the lobby at full speed.
    hud().OnClickAlertBtn("OK");
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(PauseTest, QuitAndUnknownOptionsOnlyClick) {
    Make();
    hud().OnOpenPauseScreen();
    // Removes the sounds made by opening the screen, so that the list holds exactly one click for
    // each option below.
    sounds.clear();
    pause().OnPauseOptionSelect("Quit");
    pause().OnPauseOptionSelect("Elsewhere");
    EXPECT_EQ(sounds, (std::vector<std::string>{"sfx0", "sfx0"}));
    // Neither option ends the pause: the flag stays set and the time scale stays 0, which is why
    // it is restored by hand at the end.
    EXPECT_TRUE(HUDManager::Pause_flag());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    engine::Time::setTimeScale(1);
}

}  // namespace
