/*
 * Fills one stake card and passes taps on its play button to the action given at construction,
 * which in the bet screen is SelectCoin::OnCardAction.
 */
#include "lobby/SelectCoinCell.h"

#include "core/GS.h"
#include "engine/ui/Node.h"

SelectCoinCell::SelectCoinCell(engine::ui::Node& card, int index, std::int64_t stake,
                               const engine::ui::Image& icon, Action action)
    : node(card),
      CoinIcon(card.Require("CoinIcon")),
      Value(card.Require("Value")),
      Selected_obj(card.Require("Selected_obj")),
      Selected_glow(card.Require("Selected_glow")),
      Select_play(card.Require("Select_play")),
      Index(index),
      coin_val(stake),
      node_(card.life()),
      action_(std::move(action)) {
    node.name = std::to_string(index);
    if (!Value.text) Value.text.emplace();
    Value.text->value = CardText(stake);
    CoinIcon.image = icon;
    Selected_obj.active = false;
    Selected_glow.active = false;
    if (!Select_play.button) Select_play.button.emplace();
    // The listener is tied to this object's life, not the node's, because it calls back into the
    // cell.
    Select_play.button->listeners.push_back(
        {life(), [this](const std::string& id) { BtnAction(id); }});
}

SelectCoinCell::~SelectCoinCell() {
    // The node may already have gone with its parent; node_ tells without touching the reference.
    if (engine::Alive(node_)) node.Destroy();
}

std::string SelectCoinCell::CardText(std::int64_t stake) {
    return "<color=white><b><size=60>" + GS::FormateCoins(stake) + "</size></b></color>\nCoins";
}

void SelectCoinCell::BtnAction(const std::string& id) {
    if (action_) action_(*this, id);
}
