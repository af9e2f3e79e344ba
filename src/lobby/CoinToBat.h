#pragma once
// The coin-to-racket converter (CoinToBat::Inst). One racket costs
// GS MagicRacketValue coins, the game server's own price ("ONE_RACKTE_COST"
// of its configuration). The slider chooses the number of rackets, from 1 to
// the balance divided by the price (not rounded; its fraction is dropped when
// converting); "yes" sends "CTR" with the coins the choice costs, as integer
// text, and a fresh request id ("rid", 16 hexadecimal digits) so that a
// request the server sees twice converts once; any answer closes it.
//
// Until the price is known (not above zero) the converter does not open and
// says so; nothing divides by it. The result pop-up says whether it worked
// ("CTRR", or the server's refusal "OFR" to a conversion on its way) and goes
// by itself.
//
// Nodes: the panel "ConvertScreen" with "CoinconvertSlider", "convertMsg",
// "remainMsg"; the pop-up "MagicracketAlert" with "Magicracketdetail".
// Handlers: "CoinToBat.OnchanageSliderValuechange",
// "CoinToBat.OnConvertScreenBtnClick" ("yes" or anything else).

#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine::ui {
class Node;
}

class CoinToBat : public engine::Object, public engine::Singleton<CoinToBat> {
  public:
    static constexpr const char* kSuccess = "Coins converting to bat successfully !!";
    static constexpr const char* kFailure =
        "Opps !! you do not have enough coins to convert into bat !!";
    static constexpr const char* kPriceUnknown =
        "The price of a bat is not known yet, please try again in a moment.";

    CoinToBat(engine::ui::Node& convertScreen, engine::ui::Node& resultPopup);
    ~CoinToBat() override;

    engine::ui::Node &ConvertScreen, &CoinconvertSlider, &convertMsg, &remainMsg;
    engine::ui::Node &MagicracketAlert, &Magicracketdetail;
    std::int64_t convert_coins = 0;  // the coins the current choice costs

    // The dashboard's convert button: opens the converter, or says why not.
    void OnConvertButton();
    void ConvertScreenOpen(bool open);
    void OnchanageSliderValuechange();
    void OnConvertScreenBtnClick(const std::string& str);
    void SetMagicAlertPopupDetail(bool success);

    bool isOpen() const;
    bool popupShown() const;
    // A request id: 16 hexadecimal digits from the system's random source (not
    // the game's seeded generator, which repeats its sequence on every start).
    static std::string RequestId();

  private:
    std::int64_t Balance() const;
    float Price() const;
    bool PriceKnown() const;
    std::int64_t Cost(std::int64_t rackets) const;
    std::int64_t MostRackets() const;
    void ShowTexts(std::int64_t rackets, std::int64_t cost, std::int64_t remain);
    void ShowResult(const char* text);

    engine::Tween screenTween_, popupTween_;
    bool converting_ = false;  // a "CTR" waits for its answer
};
