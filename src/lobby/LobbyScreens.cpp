/*
 * Builds the lobby's screens from the layout, links them through function hooks and takes them
 * down again. The constructor makes the templates, then the screens, and calls Connect once they
 * exist; the destructor starts with Disconnect. The hooks are static members of the screen
 * classes, so they outlive this object, while the functions put in them hold raw pointers to its
 * screens. Connect and Disconnect must therefore list the same hooks.
 */
#include "lobby/LobbyScreens.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Node.h"
#include "lifecycle/TossSelectionPool.h"
#include "lobby/BackToLobby.h"
#include "lobby/CoinToBat.h"
#include "lobby/MainDashboard.h"
#include "lobby/NotEnought.h"
#include "lobby/RejoinAlert.h"
#include "lobby/SelectCoin.h"
#include "lobby/UIHeader.h"
#include "ui/DataAlert.h"
#include "ui/FrndReqAlertBox.h"
#include "ui/Help.h"
#include "ui/UIAlert.h"

LobbyScreens::LobbyScreens(engine::ui::Canvas& canvas, engine::graph::Node& viewRoot)
    : canvas_(canvas) {
    engine::ui::Layout& layout = canvas.layout();
    // Hidden copies of the templates that fly (coins into the pot, rackets).
    prototypes_ = &canvas.root().CreateChild("Prototypes");
    prototypes_->active = false;
    // The templates come before the screens because the UIHeader constructor takes racketPrefab_.
    coinPrefab_ = &layout.Instantiate("CoinPrefb", *prototypes_);
    racketPrefab_ = &layout.Instantiate("RacketPrefeb", *prototypes_);

    dataAlert_ = std::make_unique<DataAlert>(layout.Require("DataAlert"));
    uiAlert_ = std::make_unique<UIAlert>(layout.Require("UIAlert"));
    banner_ = std::make_unique<FrndReqAlertBox>(layout.Require("FrndReqAlert"));
    help_ = std::make_unique<Help>(layout.Require("Help"));
    notEnough_ = std::make_unique<NotEnought>(layout.Require("NotEnough"));
    coinToBat_ = std::make_unique<CoinToBat>(layout.Require("ConvertScreen"),
                                             layout.Require("MagicracketAlert"));
    selectCoin_ = std::make_unique<SelectCoin>(layout.Require("SelectCoin"), layout);
    toss_ = std::make_unique<TossSelectionPool>(layout.Require("TossSelection"), viewRoot);
    header_ = std::make_unique<UIHeader>(layout.Require("Header"), canvas, racketPrefab_);
    dashboard_ = std::make_unique<MainDashboard>(canvas);
    backToLobby_ = std::make_unique<BackToLobby>(layout.Require("BackToLobbyAlert"));
    rejoinAlert_ = std::make_unique<RejoinAlert>(layout.Require("RejoinAlert"));
    // Comes last because it takes plain pointers from the finished members. If a layout node is
    // missing, the constructor throws before this point, so no hook set here is left pointing at a
    // destroyed screen.
    Connect();
}

LobbyScreens::~LobbyScreens() {
    // Goes first so that no hook can call into a screen while the ones below are being destroyed.
    Disconnect();
    rejoinAlert_.reset();
    // Runs ~BackToLobby, which ends the game at once if a quit was pending.
    backToLobby_.reset();
    dashboard_.reset();
    header_.reset();
    selectCoin_.reset();
    // The members not reset by hand go after the destructor body, in reverse order of declaration,
    // from coinToBat_ back to dataAlert_.
    toss_.reset();
}

bool LobbyScreens::HasScreen(std::string_view name) const {
    return canvas_.layout().Find(name) != nullptr;
}

void LobbyScreens::ReportMissingConnection() {
    if (onMissingConnection) onMissingConnection();
    if (dashboard_) dashboard_->ShowConformationMessage(AlertType::MyNWError);
}

void LobbyScreens::Connect() {
    MainDashboard* dash = dashboard_.get();
    UIHeader* header = header_.get();
    SelectCoin* bets = selectCoin_.get();
    TossSelectionPool* toss = toss_.get();
    auto hasScreen = [this](std::string_view name) { return HasScreen(name); };
    auto missing = [this] { ReportMissingConnection(); };
    // Both the toss screen and the friend-request banner set the title through this function,
    // writing to a node the dashboard holds.
    auto setTitle = [dash](const std::string& title) {
        if (!dash->TossSelectionDetailTxt.text) dash->TossSelectionDetailTxt.text.emplace();
        dash->TossSelectionDetailTxt.text->value = title;
    };

    TossSelectionPool::Hooks& t = TossSelectionPool::hooks;
    // Reads the sprite at the time of the call, so a changed avatar is picked up. The image can be
    // dereferenced because the MainDashboard constructor creates it when the layout has none.
    t.mainAvatarSprite = [dash] { return dash->mainavatar.image->sprite; };
    t.coinPrefab = [this] { return coinPrefab_; };
    t.canvasSize = [this] { return canvas_.size(); };
    t.setHeaderActive = [header](bool on) { header->SetActive(on); };
    t.showMissingPermission = [dash] { dash->ShowMissingPerAlert(); };
    t.showConfirmation = [dash](int type) {
        // A number that matches no AlertType shows nothing.
        if (auto alert = AlertTypeFromInt(type)) dash->ShowConformationMessage(*alert);
    };
    t.setMatchTitle = setTitle;
    t.missingConnection = missing;
    t.askToLeave = [] {
        if (BackToLobby::Inst) BackToLobby::Inst->AskToLeaveToss();
    };

    FrndReqAlertBox::hooks.setMatchTitle = setTitle;
    FrndReqAlertBox::hooks.hideTossWaiting = [toss] { toss->ShowWaitingProcess(false); };
    Help::highlightNoOption = [header] { header->HighLightOption(-1); };
    NotEnought::highlightOption = [header](int id) { header->HighLightOption(id); };
    UIHeader::hooks.hasScreen = hasScreen;
    UIHeader::hooks.showMissingPermission = [dash] { dash->ShowMissingPerAlert(); };
    UIHeader::hooks.emptyBetList = [bets] { bets->RemoveAll(); };
    MainDashboard::hooks.hasScreen = hasScreen;
    MainDashboard::hooks.newPlayStart = [bets](float stake) { bets->NewPlayStart(stake); };
    // CloseBetEnoughScreen reads this scale: below 1 it takes the bet screen as not open.
    MainDashboard::hooks.betScreenScale = [bets] { return bets->_rectTrans.localScale.x; };
    MainDashboard::hooks.missingConnection = missing;
}

void LobbyScreens::Disconnect() {
    TossSelectionPool::Hooks& t = TossSelectionPool::hooks;
    t.mainAvatarSprite = nullptr;
    t.coinPrefab = nullptr;
    t.canvasSize = nullptr;
    t.setHeaderActive = nullptr;
    t.showMissingPermission = nullptr;
    t.showConfirmation = nullptr;
    t.setMatchTitle = nullptr;
    t.missingConnection = nullptr;
    t.askToLeave = nullptr;
    FrndReqAlertBox::hooks.setMatchTitle = nullptr;
    FrndReqAlertBox::hooks.hideTossWaiting = nullptr;
    Help::highlightNoOption = nullptr;
    NotEnought::highlightOption = nullptr;
    UIHeader::hooks.hasScreen = nullptr;
    UIHeader::hooks.showMissingPermission = nullptr;
    UIHeader::hooks.emptyBetList = nullptr;
    MainDashboard::hooks.hasScreen = nullptr;
    MainDashboard::hooks.newPlayStart = nullptr;
    MainDashboard::hooks.betScreenScale = nullptr;
    MainDashboard::hooks.missingConnection = nullptr;
}

void LobbyScreens::Start() {
    dashboard_->LobbyStart();
}
