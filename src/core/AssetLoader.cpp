/*
 * Runs three independent timers for a loading display: a slogan chain, a looping bar and a delayed
 * scene change. Start launches them; the slogan chain reschedules itself by name, and the bar
 * loops through its tween's completion callback. The constructor repairs a missing text, image or
 * fill method, so the later code dereferences them unchecked.
 */
#include "core/AssetLoader.h"

#include "core/SceneNames.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"

namespace ui = engine::ui;

namespace {

constexpr const char* kSloganCall = "DisplaySlogan";

ui::Node& RequireText(ui::Node& root, std::string_view name) {
    ui::Node& node = root.Require(name);
    if (!node.text) {
        engine::log::Error("AssetLoader: \"" + std::string(name) +
                           "\" has no text; an empty one is used");
        node.text.emplace();
    }
    return node;
}

ui::Node& RequireBar(ui::Node& root, std::string_view name) {
    ui::Node& node = root.Require(name);
    if (!node.image) {
        engine::log::Error("AssetLoader: \"" + std::string(name) +
                           "\" has no image; a plain one is used");
        node.image.emplace();
    }
    // Runs after the image is guaranteed, so an image created just above gets a fill method here
    // too if it has none.
    if (node.image->fillMethod == ui::FillMethod::None) {
        engine::log::Warning("AssetLoader: \"" + std::string(name) +
                             "\" has no fill method; a horizontal fill is used");
        node.image->fillMethod = ui::FillMethod::Horizontal;
    }
    return node;
}

}  // namespace

const std::vector<std::string>& AssetLoader::AllSlogans() {
    static const std::vector<std::string> kSlogans = {
        "Preparing & cleaning table-tennis court surface",
        "Pressure washing a table-tennis court",
        "Table-Tennis court repair & resurfacing",
        "Preparing your dashboard",
        "Loading your profile",
    };
    return kSlogans;
}

AssetLoader::AssetLoader(ui::Node& root)
    : loading(RequireBar(root, "loading")),
      sloganTxt(RequireText(root, "sloganTxt")),
      LoadingObj(root.Require("LoadingObj")) {}

// The tween's callback captures this and writes through loading, so it is stopped before the
// object goes.
AssetLoader::~AssetLoader() {
    bar_.Cancel();
}

void AssetLoader::Start() {
    engine::CancelInvoke(*this, kSloganCall);
    slogans = AllSlogans();
    DisplaySlogan();

    bar_.Cancel();
    ShowLoading();

    if (!handOver_.running()) handOver_ = engine::StartRoutine(*this, LoadWaitScene());
}

void AssetLoader::DisplaySlogan() {
    if (slogans.empty()) {
        slogans = AllSlogans();
        return;
    }
    int index = engine::Random::Range(0, static_cast<int>(slogans.size()));
    sloganTxt.text->value = slogans[static_cast<std::size_t>(index)];
    // Removing the pick keeps it from coming up twice in a round.
    slogans.erase(slogans.begin() + index);
    // Start and isSloganScheduled find the pending call by this name, so all three must use the
    // same one.
    engine::Invoke(*this, kSloganCall, kSloganSeconds, [this] { DisplaySlogan(); });
}

void AssetLoader::ShowLoading() {
    LoadingObj.SetActive(true);
    // With fillOrigin 0 the amount runs from 0 to 1. Replay then sets fillOrigin to 1, and the
    // next run goes from 1 back to 0.
    float origin = loading.image->fillOrigin <= 0 ? 0.f : 1.f;
    float target = origin <= 0 ? 1.f : 0.f;
    LoadingAnimation(origin);
    // Completion calls Replay, which calls ShowLoading and replaces bar_, so the loop goes on
    // until bar_ is cancelled.
    bar_ = engine::Tween::Value(*this, &loading, origin, target, kBarSeconds,
                                [this](float value) { LoadingAnimation(value); })
               .setEase(engine::Ease::Linear)
               .setOnComplete([this] { Replay(); });
}

void AssetLoader::LoadingAnimation(float value) {
    loading.image->fillAmount = value;
}

void AssetLoader::Replay() {
    loading.image->fillOrigin = loading.image->fillOrigin <= 0 ? 1 : 0;
    ShowLoading();
}

bool AssetLoader::isSloganScheduled() const {
    return engine::IsInvoking(*this, kSloganCall);
}

engine::Routine AssetLoader::LoadWaitScene() {
    co_await engine::WaitSeconds(kWaitSceneSeconds);
    if (engine::SceneManager::Inst)
        engine::SceneManager::Inst->LoadScene(scene::Wait);
    else
        engine::log::Error("AssetLoader: no scene manager, \"Wait\" cannot open");
}
