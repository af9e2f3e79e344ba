/*
 * Plays the logo animation as a single routine, then asks the scene manager for the loading scene.
 * The constructor binds the nodes, Start launches Play and keeps its handle, and Play starts
 * tweens that run on while it suspends only on real-time waits.
 */
#include "core/Splash.h"

#include "core/SceneNames.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/ui/NodeTweens.h"

namespace ui = engine::ui;

Splash::Splash(ui::Node& root)
    : Logo(root.Require("Logo")),
      LogoIcon(root.Require("LogoIcon")),
      ImgLogo(root.Require("ImgLogo")),
      ImgLogoIcon(root.Require("ImgLogoIcon")),
      div(root.Require("div")) {}

void Splash::Start() {
    if (routine_.running()) return;
    routine_ = engine::StartRoutine(*this, Play());
}

engine::Routine Splash::Play() {
    ui::ScaleTo(*this, LogoIcon, engine::Vec3::one(), kIconSeconds)
        .setEase(engine::Ease::OutExpo)
        .setIgnoreTimeScale(true);
    co_await engine::WaitRealSeconds(kHoldSeconds);

    // No wait separates these calls, so both fades, the growth and the switching off of div begin
    // together.
    ui::AlphaTo(*this, ImgLogoIcon, 0, kIconFadeSeconds).setIgnoreTimeScale(true);
    float grown = kLogoGrowScale;
    ui::ScaleTo(*this, Logo, {grown, grown, grown}, kLogoGrowSeconds)
        .setEase(engine::Ease::OutExpo)
        .setIgnoreTimeScale(true);
    ui::AlphaTo(*this, ImgLogo, 0, kLogoFadeSeconds).setIgnoreTimeScale(true);
    div.SetActive(false);
    co_await engine::WaitRealSeconds(kLastSeconds);

    // Without a scene manager the routine just ends, and the splash scene stays open.
    if (engine::SceneManager::Inst)
        engine::SceneManager::Inst->LoadScene(scene::Loading);
    else
        engine::log::Error("Splash: no scene manager, \"Loading\" cannot open");
}
