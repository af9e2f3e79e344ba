/*
 * Shows or hides the help screen on the shared screen event, with the node's scale as its only
 * state. The constructor hides the node, so it stays hidden until an event names it.
 */
#include "ui/Help.h"

#include "core/TennisEventManager.h"
#include "engine/ui/Node.h"

Help::Help(engine::ui::Node& trans) : _trans(trans) {
    _trans.localScale = engine::Vec3::zero();
    TennisEventManager::OnOpenUIScreen.Subscribe(
        *this, [this](const std::string& name) { OnOpenScreen(name); });
}

Help::~Help() = default;

void Help::OnOpenScreen(const std::string& name) {
    if (TennisEventManager::IsScreenFor(kScreenName, name)) {
        _trans.localScale = engine::Vec3::one();
        if (highlightNoOption) highlightNoOption();
    } else {
        _trans.localScale = engine::Vec3::zero();
    }
}

bool Help::isShown() const {
    return !engine::ui::IsZeroScale(_trans.localScale);
}
