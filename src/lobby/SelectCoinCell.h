#pragma once
// One stake card of the bet screen: a copy of the layout's "Coin_cell"
// template, named by its position in the list. It shows the stake in coins
// with one of the screen's coin icons; its play button ("Select_play", arg
// "0") asks the bet screen to play for this stake. The card object owns the
// node: destroying the card destroys the node.
//
// Nodes (below the card): "CoinIcon", "Value", "Selected_obj",
// "Selected_glow", "Select_play".

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/ui/Components.h"

namespace engine::ui {
class Node;
}

class SelectCoinCell : public engine::Object {
  public:
    // What a tap on the card's play button does with (card, button id).
    using Action = std::function<void(SelectCoinCell&, const std::string& id)>;

    SelectCoinCell(engine::ui::Node& card, int index, std::int64_t stake,
                   const engine::ui::Image& icon, Action action);
    ~SelectCoinCell() override;
    SelectCoinCell(const SelectCoinCell&) = delete;
    SelectCoinCell& operator=(const SelectCoinCell&) = delete;

    engine::ui::Node& node;
    engine::ui::Node &CoinIcon, &Value, &Selected_obj, &Selected_glow, &Select_play;
    int Index = 0;
    std::int64_t coin_val = 0;

    // "0": play with this stake; other ids are the card's own and do nothing here.
    void BtnAction(const std::string& id);

    // "<color=white><b><size=60>10,000</size></b></color>\nCoins".
    static std::string CardText(std::int64_t stake);

  private:
    engine::Life node_;
    Action action_;
};
