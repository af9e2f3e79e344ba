#pragma once
// Every screen of the lobby scene "Menu", made over its canvas (the layout
// assets/layouts/Menu.json) and its 3D view (the toss coin), and joined to
// each other: the header, the dashboard, the toss screen, the dialogs, the
// economy's small screens, the ways out of the lobby and the rejoin notice.
// Start() runs the dashboard's start-up; it is called once, after everything
// exists. Destroying the object destroys the
// screens and takes back every hook they were given.
//
// A layout that lacks a node these screens need throws engine::ui::LayoutError
// from the constructor (the line naming the file and the node is logged); the
// screens made so far are destroyed.
//
// An online step that finds no game server reports it through
// onMissingConnection (the app points it at the connection overlay's report)
// and shows the network notice.

#include <functional>
#include <memory>
#include <string_view>

#include "engine/Object.h"

namespace engine::graph {
class Node;
}
namespace engine::ui {
class Canvas;
class Node;
}  // namespace engine::ui

class BackToLobby;
class CoinToBat;
class DataAlert;
class FrndReqAlertBox;
class Help;
class MainDashboard;
class NotEnought;
class RejoinAlert;
class SelectCoin;
class TossSelectionPool;
class UIAlert;
class UIHeader;

class LobbyScreens : public engine::Object {
  public:
    LobbyScreens(engine::ui::Canvas& canvas, engine::graph::Node& viewRoot);
    ~LobbyScreens() override;
    LobbyScreens(const LobbyScreens&) = delete;
    LobbyScreens& operator=(const LobbyScreens&) = delete;

    void Start();

    // True when the lobby has a screen of that name (a node of the layout).
    bool HasScreen(std::string_view name) const;
    void ReportMissingConnection();

    MainDashboard& dashboard() { return *dashboard_; }
    TossSelectionPool& toss() { return *toss_; }
    UIHeader& header() { return *header_; }
    SelectCoin& selectCoin() { return *selectCoin_; }
    BackToLobby& backToLobby() { return *backToLobby_; }
    RejoinAlert& rejoinAlert() { return *rejoinAlert_; }

    static inline std::function<void()> onMissingConnection;

  private:
    void Connect();
    void Disconnect();

    engine::ui::Canvas& canvas_;
    engine::ui::Node* prototypes_ = nullptr;
    const engine::ui::Node* coinPrefab_ = nullptr;
    const engine::ui::Node* racketPrefab_ = nullptr;
    std::unique_ptr<DataAlert> dataAlert_;
    std::unique_ptr<UIAlert> uiAlert_;
    std::unique_ptr<FrndReqAlertBox> banner_;
    std::unique_ptr<Help> help_;
    std::unique_ptr<UIHeader> header_;
    std::unique_ptr<NotEnought> notEnough_;
    std::unique_ptr<CoinToBat> coinToBat_;
    std::unique_ptr<SelectCoin> selectCoin_;
    std::unique_ptr<TossSelectionPool> toss_;
    std::unique_ptr<MainDashboard> dashboard_;
    std::unique_ptr<BackToLobby> backToLobby_;
    std::unique_ptr<RejoinAlert> rejoinAlert_;
};
