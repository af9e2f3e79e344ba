/*
 * Copies PlayingScript's clock, games text and shot label scales onto the overlay nodes. The
 * constructor finds the nodes, refreshes once and registers Refresh for each late update. Data
 * flows one way, from controller to nodes, and the controller is looked up anew on each refresh
 * because it may be absent.
 */
#include "match/ShotClockView.h"

#include "engine/Runtime.h"
#include "match/PlayingScript.h"

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kYellow{1, 0.92f, 0.016f, 1};
// The order must match the indices of the controller's shottype scales.
constexpr const char* kShotNames[5] = {"EARLY", "GOOD", "GREAT", "LATE", "MISS"};

void SetFill(engine::ui::Node& node, float fill) {
    if (!node.image) node.image.emplace();
    // Values outside 0 to 1 are cut to the nearest end, so 1.3 shows a full ring.
    node.image->fillAmount = engine::Clamp01(fill);
}

void SetText(engine::ui::Node& node, const std::string& value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}

}  // namespace

ShotClockView::ShotClockView(engine::ui::Node& root)
    : TimerObj(root.Require("TimerObj")),
      Filledimg1(root.Require("Filledimg1")),
      Filledimg2(root.Require("Filledimg2")),
      time_txt(root.Require("time_txt")),
      wait_txt(root.Require("wait_txt")),
      settext(root.Require("settext")) {
    engine::ui::Node& labels = root.Require("shottype");
    for (int i = 0; i < 5; ++i) shottype[i] = &labels.Require(kShotNames[i]);
    Refresh();
    // Without a runtime nothing is registered, and later updates need direct calls to Refresh.
    if (engine::Runtime::Inst) engine::OnLateUpdate(*this, [this] { Refresh(); });
}

void ShotClockView::Refresh() {
    PlayingScript* controller = PlayingScript::Inst;
    // Hides the clock and the labels; settext keeps its last text.
    if (!controller) {
        TimerObj.SetActive(false);
        for (engine::ui::Node* label : shottype) label->localScale = {0, 0, 0};
        return;
    }
    const PlayingScript::ShotClock& clock = controller->clock;
    TimerObj.SetActive(clock.TimerObj);
    SetFill(Filledimg1, clock.Filledimg1);
    SetFill(Filledimg2, clock.Filledimg2);
    if (!Filledimg2.image) Filledimg2.image.emplace();
    Filledimg2.image->color = clock.secondRingWhite ? kWhite : kYellow;
    SetText(time_txt, clock.time_txt);
    time_txt.SetActive(clock.timeTextShown);
    wait_txt.SetActive(clock.waitTextShown);
    SetText(settext, controller->settext);
    for (int i = 0; i < 5; ++i) {
        float s = controller->shottype[i];
        // One scale on all axes; 0 makes the label vanish while its node stays active.
        shottype[i]->localScale = {s, s, s};
    }
}
