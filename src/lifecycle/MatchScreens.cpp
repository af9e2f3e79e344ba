/*
 * Builds the match scene's canvas and its screens, links the sound and takes everything down in
 * order. Construction makes the screens, and Start() later wakes those that need the finished
 * scene. If the layout does not fit, the canvas remains but every screen pointer is null, which
 * built() and Start() check.
 */
#include "lifecycle/MatchScreens.h"

#include "engine/Log.h"
#include "engine/ui/LayoutError.h"
#include "lifecycle/GameResult.h"
#include "lifecycle/PauseScreen.h"
#include "lifecycle/ReMatch.h"
#include "match/HUDAssets.h"
#include "match/HUDLinks.h"
#include "match/HUDManager.h"
#include "match/MatchHooks.h"
#include "match/OverView.h"
#include "match/ScoreDetail.h"
#include "match/ShotClockView.h"
#include "services/SoundManager.h"

namespace {
// The match's hit and bounce effects, played by the game's sound manager.
class MatchSound final : public IMatchSound {
  public:
    void PlayEffect(int effect) override {
        if (audio::SoundManager::Inst) audio::SoundManager::Inst->PlaySFX(effect);
    }
};
}  // namespace

MatchScreens::MatchScreens() : MatchScreens(engine::ui::Layout::LoadScene(kLayout)) {}

MatchScreens::MatchScreens(engine::ui::Layout layout)
    : canvas_(std::make_unique<engine::ui::Canvas>(std::move(layout))) {
    LinkSound();
    // An effect player that is already linked is kept; sound_ then stays empty, and the destructor
    // leaves the hook alone.
    if (!MatchHooks::sound) {
        sound_ = std::make_unique<MatchSound>();
        MatchHooks::sound = sound_.get();
    }
    try {
        Build();
    } catch (const engine::ui::LayoutError& e) {
        engine::log::Error(std::string("The match screens were not built: ") + e.what());
        // A failure can come halfway through Build(), so the screens made so far go in reverse
        // order. None is left half linked to a missing one.
        overview_.reset();
        pause_.reset();
        rematch_.reset();
        result_.reset();
        clock_.reset();
        hud_.reset();
        score_.reset();
        assets_.reset();
    }
}

void MatchScreens::Build() {
    engine::ui::Node& r = canvas_->root();
    const engine::ui::Layout& layout = canvas_->layout();
    assets_ = std::make_unique<HUDAssets>();
    score_ = std::make_unique<ScoreDetail>(r);
    hud_ = std::make_unique<HUDManager>(r, layout);
    clock_ = std::make_unique<ShotClockView>(r);
    result_ = std::make_unique<GameResult>(r, layout);
    // The coins' positions are worked out with this size, so it must match the canvas.
    result_->canvasSize = canvas_->size();
    rematch_ = std::make_unique<ReMatch>();
    pause_ = std::make_unique<PauseScreen>(r);
    overview_ = std::make_unique<OverView>(r);
}

MatchScreens::~MatchScreens() {
    // The hook is cleared before sound_ is freed, and only if it still points to this object's
    // player.
    if (sound_ && MatchHooks::sound == sound_.get()) MatchHooks::sound = nullptr;
    overview_.reset();
    pause_.reset();
    rematch_.reset();
    result_.reset();
    clock_.reset();
    hud_.reset();
    score_.reset();
    assets_.reset();
    // Last, because the screens hold references to its nodes.
    canvas_.reset();
}

void MatchScreens::Start() {
    if (pause_) pause_->Start();
    if (hud_) hud_->Start();
    if (overview_) overview_->Start();
}

// Fills only empty links, so calling it again changes nothing. The functions capture nothing and
// look up SoundManager::Inst on each call, so they stay valid after the screens are gone and do
// nothing while there is no manager.
void MatchScreens::LinkSound() {
    using audio::SoundManager;
    if (!HUDLinks::PlayBG)
        HUDLinks::PlayBG = [](int clip) {
            if (SoundManager::Inst) SoundManager::Inst->PlayBG(clip);
        };
    if (!HUDLinks::StopBG)
        HUDLinks::StopBG = [] {
            if (SoundManager::Inst) SoundManager::Inst->StopBG();
        };
    if (!HUDLinks::PlaySFX)
        HUDLinks::PlaySFX = [](int clip) {
            if (SoundManager::Inst) SoundManager::Inst->PlaySFX(clip);
        };
    if (!HUDLinks::StopSFX)
        HUDLinks::StopSFX = [] {
            if (SoundManager::Inst) SoundManager::Inst->StopSFX();
        };
    if (!HUDLinks::MuteUnmuteAudio)
        HUDLinks::MuteUnmuteAudio = [](bool tag) {
            if (SoundManager::Inst) SoundManager::Inst->MuteUnmuteAudio(tag);
        };
}
