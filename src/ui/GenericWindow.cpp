/*
 * Drives a list window from the shared screen event: the constructor takes the node's name as the
 * screen name and subscribes, and OnOpenScreen compares it with the name in the event. Derived
 * windows add their row containers with AddRowList and set makeRequest to be asked for data.
 */
#include "ui/GenericWindow.h"

#include "core/Loading.h"
#include "core/ScreenNames.h"
#include "core/TennisEventManager.h"
#include "engine/ui/Node.h"
#include "ui/ChallengeRequests.h"
#include "ui/ServerRequests.h"

// The name is copied, so renaming the node later does not change the screen it answers to.
GenericWindow::GenericWindow(engine::ui::Node& rect) : _rectTrans(rect), name_(rect.name) {
    // The call is virtual, so a derived override of OnOpenScreen receives the event.
    TennisEventManager::OnOpenUIScreen.Subscribe(
        *this, [this](const std::string& name) { OnOpenScreen(name); });
}

GenericWindow::~GenericWindow() = default;

bool GenericWindow::DropsRowsWhenHidden(const std::string& name) {
    return name == screen::Buddies || name == screen::Leaderboard || name == screen::Inbox ||
           name == screen::Notification;
}

void GenericWindow::OnOpenScreen(const std::string& name) {
    if (TennisEventManager::IsScreenFor(name_, name)) {
        _rectTrans.localScale = engine::Vec3::one();
        if (makeRequest) makeRequest->RequestDataToServer();
        return;
    }
    _rectTrans.localScale = engine::Vec3::zero();
    // Tests this window's own name, not that of the screen being opened.
    if (DropsRowsWhenHidden(name_)) RemoveRows();
}

bool GenericWindow::isShown() const {
    return !engine::ui::IsZeroScale(_rectTrans.localScale);
}

void GenericWindow::AddRowList(engine::ui::Node& content) {
    rowLists_.push_back({&content, content.life()});
}

void GenericWindow::RemoveRows() {
    // A container may be destroyed before the window; its entry stays in the list and is skipped
    // by its life.
    for (const RowList& list : rowLists_)
        if (engine::Alive(list.life)) list.node->DestroyChildren();
}

void GenericWindow::OnMessageBtnClick(const std::string& rUserID) {
    if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
    ServerRequests::Send(requests::MESSAGE(rUserID));
    if (openChat) openChat(rUserID);
}

void GenericWindow::OnBlockBtnClick(const std::string& rUserID) {
    ServerRequests::Send(requests::BRB(rUserID));
}
