/*
 * Takes a confirmation box from creation to destruction. The constructor hides the copy and queues
 * Start, the caller fills the texts in between, and Start opens the box and decides whether it
 * closes by itself. boxLife_ tells whether the nodes still exist, because the canvas can be
 * destroyed before the box.
 */
#include "ui/BusyAlertBox.h"

#include "core/GS.h"
#include "core/SceneNames.h"
#include "engine/Runtime.h"
#include "engine/ui/Node.h"
#include "ui/ClickSound.h"

namespace {
void SetText(engine::ui::Node& node, std::string_view value) {
    if (!node.text) node.text.emplace();
    node.text->value = std::string(value);
}
}  // namespace

BusyAlertBox::BusyAlertBox(PopupList& list, engine::ui::Node& box)
    : Popup(list),
      transBox(box),
      Title(box.Require("Title")),
      Msg(box.Require("Msg")),
      OkBtn(box.Require("OkBtn")),
      boxLife_(box.life()) {
    transBox.localScale = engine::Vec3::zero();
    if (!OkBtn.button) OkBtn.button.emplace();
    OkBtn.button->listeners.push_back(
        {life(), [this](const std::string&) { OnButtonClick("OK"); }});
    // Deferred so that SetTexts can run first: Start reads okShown() to choose between closing by
    // itself and waiting.
    engine::Invoke(*this, "Start", 0, [this] { Start(); });
}

BusyAlertBox::~BusyAlertBox() {
    scaling_.Cancel();
    if (engine::Alive(boxLife_)) transBox.Destroy();
}

void BusyAlertBox::SetTexts(std::string_view title, std::string_view message, bool okShown) {
    SetText(Title, title);
    SetText(Msg, message);
    OkBtn.active = okShown;
}

std::string BusyAlertBox::title() const {
    return Title.text ? Title.text->value : "";
}
std::string BusyAlertBox::message() const {
    return Msg.text ? Msg.text->value : "";
}
bool BusyAlertBox::okShown() const {
    // A button scaled to zero counts as hidden too, even when it is active.
    return OkBtn.active && !engine::ui::IsZeroScale(OkBtn.localScale);
}

float BusyAlertBox::FullSize() {
    bool lobby = GS::Inst && GS::Inst->GetCurrentScene() == scene::Menu;
    return lobby ? 1.f : 0.5f;
}

void BusyAlertBox::ScaleTo(float size) {
    if (!engine::Alive(boxLife_)) return;
    scaling_.Cancel();
    engine::ui::Node* box = &transBox;
    // Starting from the current scale avoids a jump: OK pressed at 0.4 while opening shrinks the
    // box from 0.4.
    float from = box->localScale.x;
    scaling_ = engine::Tween::Value(*this, box, from, size, kOpenSeconds, [box](float s) {
                   box->localScale = {s, s, s};
               }).setEase(engine::Ease::OutExpo);
}

void BusyAlertBox::Start() {
    if (!engine::Alive(boxLife_)) {  // its canvas went first
        engine::Invoke(*this, "Close", 0, [this] { DestroySelf(); });
        return;
    }
    ScaleTo(FullSize());
    // Decided once, here; changing the button later neither starts nor stops this timer.
    if (!okShown()) engine::Invoke(*this, "Close", kSelfCloseSeconds, [this] { DestroySelf(); });
}

void BusyAlertBox::OnButtonClick(const std::string&) {
    // A second press would restart the shrinking and queue another close.
    if (closing_) return;
    closing_ = true;
    PlayClickSound();
    ScaleTo(0);
    engine::Invoke(*this, "Close", kDestroyAfterOk, [this] { DestroySelf(); });
}
