/*
 * Opens and closes the update dialog by scaling its nodes. Show sets the texts and the button
 * layout, makes the root visible and grows the panel; Hide shrinks the panel and zeroes the root
 * only at the end. Both go through Animate, which owns the single tween.
 */
#include "net/VersionUpdate.h"

namespace {

void SetText(engine::ui::Node& node, const char* value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}

}  // namespace

VersionUpdate::VersionUpdate(engine::ui::Node& dialog)
    : root(dialog),
      Popup(dialog.Require("Popup")),
      laterBtn(dialog.Require("laterBtn")),
      UpdateBtn(dialog.Require("UpdateBtn")),
      Msg(dialog.Require("Msg")),
      Title(dialog.Require("Title")) {
    root.localScale = engine::Vec3::zero();
}

VersionUpdate::~VersionUpdate() {
    // The tween's callbacks hold plain pointers to the nodes and must not outlive the dialog.
    animation_.Cancel();
}

void VersionUpdate::Show(bool flag) {
    SetText(Title, flag ? kMandatoryTitle : kOptionalTitle);
    SetText(Msg, flag ? kMandatoryMsg : kOptionalMsg);
    laterBtn.localScale = flag ? engine::Vec3::zero() : engine::Vec3::one();
    UpdateBtn.anchoredPosition = flag ? kUpdateAlone : kUpdateBeside;
    root.localScale = engine::Vec3::one();
    Popup.localScale = engine::Vec3::zero();
    Animate(0, 1, engine::Ease::OutExpo);
}

void VersionUpdate::Hide() {
    Animate(1, 0, engine::Ease::OutBounce);
    // Set after Animate, because Animate replaces animation_ and would lose a handler set earlier.
    engine::ui::Node* dialog = &root;
    animation_.setOnComplete([dialog] { dialog->localScale = engine::Vec3::zero(); });
}

void VersionUpdate::Animate(float from, float to, engine::Ease ease) {
    // Stops the previous tween first, so that a Show during a Hide does not leave two of them
    // driving the panel's scale.
    animation_.Cancel();
    engine::ui::Node* panel = &Popup;
    animation_ = engine::Tween::Value(*this, panel, from, to, kAnimationSeconds,
                                      [panel](float v) {
                                          panel->localScale = {v, v, v};
                                      })
                     .setEase(ease)
                     .setIgnoreTimeScale(true);
}
