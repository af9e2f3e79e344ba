#pragma once
// The base of the lobby's list windows (buddies, inbox, leaderboards,
// notifications, the bet list, the store). A window's object name is its
// screen name. On each screen event (OnOpenUIScreen):
//   - its own name: it shows itself at once and, when it has a data source
//     (makeRequest, usually the derived window itself), asks it for data;
//   - any other name: it hides at once and, for the windows "Buddies",
//     "Leaderboard", "Inbox" and "Notification", destroys its rows (the rows
//     of the lists given to AddRowList).
// The colours are the derived lists' tab colours.
//
// OnMessageBtnClick opens a chat with a player (loading indicator, "MESSAGE",
// then the chat); OnBlockBtnClick sends "BRB" (the answer goes to the row that
// asked, through GS CellActionHandler).

#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/IRequestDataToServer.h"

namespace engine::ui {
class Node;
}

class GenericWindow : public engine::Object {
  public:
    explicit GenericWindow(engine::ui::Node& rect);
    ~GenericWindow() override;

    engine::ui::Node& _rectTrans;
    IRequestDataToServer* makeRequest = nullptr;
    engine::Color SelectedColor{1, 0.8f, 0, 1};
    engine::Color NormalColor{1, 1, 1, 0.7f};

    const std::string& screenName() const { return name_; }
    virtual void OnOpenScreen(const std::string& name);
    void OnMessageBtnClick(const std::string& rUserID);
    void OnBlockBtnClick(const std::string& rUserID);
    bool isShown() const;

    // Sets the chat's opponent and opens the chat (the chat screen sets it).
    static inline std::function<void(const std::string& userId)> openChat;

  protected:
    // A container whose children are this window's rows.
    void AddRowList(engine::ui::Node& content);
    // Destroys the rows of every row list.
    virtual void RemoveRows();
    // The windows whose rows go when they hide.
    static bool DropsRowsWhenHidden(const std::string& name);

  private:
    struct RowList {
        engine::ui::Node* node;
        engine::Life life;
    };
    std::string name_;
    std::vector<RowList> rowLists_;
};
