#pragma once
// The question box (UIAlert::Inst, lives with its scene): asks whether to
// block, delete or reject, on behalf of a list row. The row is held with its
// lifetime: a row destroyed while the box is open (its window hid) is not
// told anything when the player answers.
//
// ShowAlert(sender, typ, title, username): the title; the message "Are you
// sure you want to " + "block " / "delete " / "reject " (for those types, any
// case) + username + " ?", or just "Are you sure you want to " for any other
// type. OnButtonClick(arg): the click; for "OK" the sender's OnConformed(typ);
// any answer hides the box and forgets the sender.
//
// Nodes: the box `_trans` with "Title" and "MsgTxt" below it; its buttons are
// bound to "UIAlert.OnButtonClick" with "OK" and "Cancel".

#include <string>
#include <string_view>

#include "engine/Object.h"
#include "ui/IAlertAction.h"

namespace engine::ui {
class Node;
}

class UIAlert : public engine::Object, public engine::Singleton<UIAlert> {
  public:
    explicit UIAlert(engine::ui::Node& trans);
    ~UIAlert() override;

    engine::ui::Node& _trans;
    engine::ui::Node& Title;
    engine::ui::Node& MsgTxt;
    std::string alertTyp;

    // `senderLife` is the row's lifetime (the row's engine::Object life).
    void ShowAlert(IAlertAction* sender, engine::Life senderLife, std::string_view typ,
                   std::string_view title, std::string_view username);
    void HideAlert();
    void OnButtonClick(const std::string& arg);

    bool isShown() const;
    // A sender is set and still exists.
    bool hasSender() const;

    static std::string QuestionText(std::string_view typ, std::string_view username);

  private:
    IAlertAction* action_ = nullptr;
    engine::Life actionLife_;
};
