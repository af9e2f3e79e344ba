#pragma once
// The progress display of the "Loading" scene (AssetLoader::Inst while the
// scene is open): a slogan that changes every 2 s, a bar that fills and
// empties endlessly, and the hand-over to "Wait" 5 s of game time after the
// scene opened. Nothing here waits for the configuration request or the
// socket: they run on the persistent objects meanwhile, and whatever they do,
// the scene moves on after 5 s.
//
// Nodes (found by name below the scene's root): "loading" (the bar, an image
// with a fill), "sloganTxt" (a text), "LoadingObj" (the bar's container,
// shown by ShowLoading).

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/ui/Node.h"

class AssetLoader : public engine::Object, public engine::Singleton<AssetLoader> {
  public:
    static constexpr float kWaitSceneSeconds = 5;  // game time from Start to "Wait"
    static constexpr float kSloganSeconds = 2;     // between two slogans
    static constexpr float kBarSeconds = 5;        // one fill or one emptying of the bar

    // The slogans, in their order.
    static const std::vector<std::string>& AllSlogans();

    // Finds its nodes below `root`; a missing one is a LayoutError.
    explicit AssetLoader(engine::ui::Node& root);
    ~AssetLoader();

    engine::ui::Node& loading;
    engine::ui::Node& sloganTxt;
    engine::ui::Node& LoadingObj;
    std::vector<std::string> slogans;  // the slogans not yet shown in this round

    // Fills the slogan list, shows the first slogan, starts the bar and the
    // hand-over to "Wait". Run again (the connection overlay's retry), it
    // restarts the slogans and the bar instead of adding a second rotation
    // and a second bar animation; the hand-over keeps its first deadline.
    void Start();

    // Shows a random slogan not yet shown and schedules the next one 2 s later;
    // with none left, refills the list and stops.
    void DisplaySlogan();
    // Shows the bar's container and animates the bar from its fill origin's
    // side (0 or 1) to the other one over 5 s, then Replay.
    void ShowLoading();
    void LoadingAnimation(float value);
    // The fill origin changes side and ShowLoading runs again.
    void Replay();

    bool isLoadingBarShown() const { return LoadingObj.visible(); }
    bool isSloganScheduled() const;
    bool isWaitSceneScheduled() const { return handOver_.running(); }

  private:
    engine::Routine LoadWaitScene();

    engine::RoutineHandle handOver_;
    engine::Tween bar_;
};
