#pragma once
// The help screen of the lobby: shown at once when its screen name ("Help")
// is opened, with no header option highlighted; hidden for any other screen.
//
// Node: the screen `_trans`, named "Help".

#include <functional>
#include <string>

#include "engine/Object.h"

namespace engine::ui {
class Node;
}

class Help : public engine::Object {
  public:
    static constexpr const char* kScreenName = "Help";

    explicit Help(engine::ui::Node& trans);
    ~Help() override;

    engine::ui::Node& _trans;

    void OnOpenScreen(const std::string& name);
    bool isShown() const;

    // Highlights no header option (the header sets it).
    static inline std::function<void()> highlightNoOption;
};
