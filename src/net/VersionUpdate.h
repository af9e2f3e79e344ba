#pragma once
// The version-update dialog (VersionUpdate::Inst), on the persistent overlay
// so it outlives the start-up scenes it may appear in. Shown by the version
// gate when the client is older than the server's minimum; its buttons call
// "TennisConfig.OnButtonClick" with "update" (the store page) or "later"
// (play on: the socket is created and the dialog closes).
//
// The flag of Show is the server's "mandatory update" flag ("AFDNV" or
// "IFDNV"): true gives the "Mandatory Version Update" texts and no later
// button, false the "New Version Available" texts with both buttons. Paired
// this way the later button appears only where skipping the update is allowed.
//
// Nodes: the dialog's rectangle (given to the constructor; scale 1 while it is
// open, 0 when closed) with, below it, "Popup" (the panel that grows and
// shrinks), the texts "Title" and "Msg" and the buttons "laterBtn" and
// "UpdateBtn". Animations run on real time.

#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Node.h"

class VersionUpdate : public engine::Object, public engine::Singleton<VersionUpdate> {
  public:
    static constexpr float kAnimationSeconds = 0.5f;
    static constexpr engine::Vec3 kUpdateAlone{0, 40, 0};     // mandatory: the only button
    static constexpr engine::Vec3 kUpdateBeside{100, 40, 0};  // optional: beside "later"

    static constexpr const char* kOptionalTitle = "New Version Available";
    static constexpr const char* kOptionalMsg =
        "New version with exciting features is available. Download Now!";
    static constexpr const char* kMandatoryTitle = "Mandatory Version Update";
    static constexpr const char* kMandatoryMsg =
        "New version with exciting features is available, you must upgrade to play this game!";

    // Finds its nodes below `dialog` (a missing one is a LayoutError) and
    // starts closed.
    explicit VersionUpdate(engine::ui::Node& dialog);
    ~VersionUpdate() override;

    engine::ui::Node& root;
    engine::ui::Node& Popup;
    engine::ui::Node& laterBtn;
    engine::ui::Node& UpdateBtn;
    engine::ui::Node& Msg;
    engine::ui::Node& Title;

    // `flag`: the update is mandatory.
    void Show(bool flag);
    void Hide();

    bool isShown() const { return !engine::ui::IsZeroScale(root.localScale); }

  private:
    void Animate(float from, float to, engine::Ease ease);

    engine::Tween animation_;
};
