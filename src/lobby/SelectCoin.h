#pragma once
// The bet screen of live play (screen name "SelectCoin", SelectCoin::Inst): a
// list window that asks the game server for the stakes it offers ("BETLIST"),
// shows one card per stake and sends the chosen one for a balance check
// ("CHECKCOINS"). The server decides both: which stakes exist and whether the
// balance covers one. Accepted ("CHECKCOINSR" "flag" false), a new online match
// is set up with the stake and the number of sets of the toss screen's title,
// and the toss screen opens (its search for an opponent follows); refused with
// coins left, the dashboard's not-enough box says so; refused with none, the
// store (or, while the lobby has no store, the not-enough dialog set to coins).
//
// Stakes are whole coins. A stake list may repeat a stake already shown or
// bring new ones: the repeats are left out, the new ones get cards, so the
// cards and CoinInfo always agree. Cards last until a stake is accepted or the
// header navigates (RemoveAll); hiding the screen alone keeps them.
//
// With no stake list within GS UIClickThresholdTime of opening, the loading
// indicator goes and the no-data banner shows. One card tap waits for its
// answer: further taps are ignored until "CHECKCOINSR" comes (or the same
// time-out passes), so one tap asks once. An answer that nobody on this screen
// asked for (the player has navigated away) starts nothing.
//
// Nodes (below "SelectCoin"): "coin_bet_cointaner" (the visible area) with
// "contentRect" (the row of cards) below it, "CoinIcons" (five images: the
// coin looks of the cards, in turn); the card template "Coin_cell".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Object.h"
#include "lobby/SelectCoinCell.h"
#include "ui/GenericWindow.h"

namespace engine::ui {
class Layout;
}

class SelectCoin : public GenericWindow,
                   public IRequestDataToServer,
                   public engine::Singleton<SelectCoin> {
  public:
    static constexpr const char* kScreenName = "SelectCoin";
    static constexpr const char* kCellTemplate = "Coin_cell";
    static constexpr float kTossInitDelay = 0.5f;

    struct StoreContent {
        bool isSelected = false;
        std::int64_t coin_Price = 0;  // the stake, in whole coins
    };

    SelectCoin(engine::ui::Node& screen, const engine::ui::Layout& layout);
    ~SelectCoin() override;

    std::vector<StoreContent> CoinInfo;  // the stakes received, server order, no repeats
    std::vector<std::unique_ptr<SelectCoinCell>> _coin_Cells;  // their cards, same order
    engine::ui::Node &contentRect, &coin_bet_cointaner;
    std::vector<engine::ui::Image> CoinIcons;  // the five coin looks, taken in turn
    float scrollbar_width = 0;                 // width of the visible area
    float scrollobj_width = 0;                 // width of one card
    bool isCanClick = true;                    // a card tap is taken

    // GenericWindow: "BETLIST" when the screen opens.
    void RequestDataToServer() override;
    void OnOpenScreen(const std::string& name) override;
    // "BETLISTR" (the whole envelope).
    void ReceivedCoinBetListDataFromServer(const engine::Json& msg);
    // The balance check for `stake` coins (a card, or the dashboard's delayed replay).
    void NewPlayStart(float stake);
    // "CHECKCOINSR" ("data").
    void Bet_Coin_Check_Resp(const engine::Json& data);
    // Destroys the cards and empties both lists.
    void RemoveAll();

    // The number of sets a toss-screen title names: "ONE" 1, "THREE" 3, else 5.
    static int SetsOfTitle(const std::string& title);
    bool awaitingAnswer() const { return awaiting_; }

  private:
    void GenerateCell(int index, std::int64_t stake);
    void PlaceRow(int cards);
    void OnCardAction(SelectCoinCell& cell, const std::string& id);
    void RefusedWithoutCoins();

    const engine::ui::Layout& layout_;
    bool awaiting_ = false;  // a balance check is on its way
};
