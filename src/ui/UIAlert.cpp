/*
 * Shows and hides one question box by scaling its node to 1 or 0, and passes an "OK" to the row
 * that asked. ShowAlert stores the sender with its lifetime, replacing an earlier one;
 * OnButtonClick uses them once and forgets them.
 */
#include "ui/UIAlert.h"

#include <cctype>

#include "core/GS.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Node.h"
#include "engine/ui/RichText.h"
#include "ui/ClickSound.h"

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of non-ASCII text can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void Scale(engine::ui::Node& node, float s) {
    if (GS::Inst)
        GS::Inst->ScaleObj(node, {s, s, s});
    else
        node.localScale = {s, s, s};
}

}  // namespace

UIAlert::UIAlert(engine::ui::Node& trans)
    : _trans(trans), Title(trans.Require("Title")), MsgTxt(trans.Require("MsgTxt")) {
    if (!Title.text) Title.text.emplace();
    if (!MsgTxt.text) MsgTxt.text.emplace();
    _trans.localScale = engine::Vec3::zero();
    engine::ui::Handlers::Register(*this, "UIAlert.OnButtonClick",
                                   [this](const std::string& arg) { OnButtonClick(arg); });
}

UIAlert::~UIAlert() = default;

std::string UIAlert::QuestionText(std::string_view typ, std::string_view username) {
    std::string text = "Are you sure you want to ";
    std::string kind = Lower(typ);
    if (kind == "block" || kind == "delete" || kind == "reject")
        text += kind + " " + engine::ui::EscapeRichText(username) + " ?";
    return text;
}

void UIAlert::ShowAlert(IAlertAction* sender, engine::Life senderLife, std::string_view typ,
                        std::string_view title, std::string_view username) {
    Title.text->value = engine::ui::EscapeRichText(title);
    MsgTxt.text->value = QuestionText(typ, username);
    alertTyp = std::string(typ);
    action_ = sender;
    actionLife_ = std::move(senderLife);
    Scale(_trans, 1);
}

// Leaves the sender in place; only a click forgets it.
void UIAlert::HideAlert() {
    Scale(_trans, 0);
}

bool UIAlert::isShown() const {
    return !engine::ui::IsZeroScale(_trans.localScale);
}

bool UIAlert::hasSender() const {
    return action_ != nullptr && engine::Alive(actionLife_);
}

void UIAlert::OnButtonClick(const std::string& arg) {
    PlayClickSound();
    // The sender is copied out, and the box cleared and hidden, before the callback runs. If
    // OnConformed opens a new question through ShowAlert, that question therefore stays visible
    // and keeps its sender.
    IAlertAction* sender = hasSender() ? action_ : nullptr;
    action_ = nullptr;
    actionLife_.reset();
    HideAlert();
    if (arg == "OK" && sender) sender->OnConformed(alertTyp);
}
