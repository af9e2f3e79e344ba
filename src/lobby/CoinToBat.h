#pragma once
// The coin-to-racket converter (CoinToBat::Inst). One racket costs
// GS MagicRacketValue coins. The slider chooses the number of rackets, from 1
// to the balance divided by the price (not rounded; its fraction is dropped
// when converting); "yes" sends "CTR" with the coins the choice costs; any
// answer closes it. The result pop-up says whether it worked and goes by
// itself. A price that is not above zero (not known yet) opens nothing and
// shows the failure text.
//
// Nodes: the panel "ConvertScreen" with "CoinconvertSlider", "convertMsg",
// "remainMsg"; the pop-up "MagicracketAlert" with "Magicracketdetail".
// Handlers: "CoinToBat.OnchanageSliderValuechange",
// "CoinToBat.OnConvertScreenBtnClick" ("yes" or anything else).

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

    CoinToBat(engine::ui::Node& convertScreen, engine::ui::Node& resultPopup);
    ~CoinToBat() override;

    engine::ui::Node &ConvertScreen, &CoinconvertSlider, &convertMsg, &remainMsg;
    engine::ui::Node &MagicracketAlert, &Magicracketdetail;
    float convert_coins = 0;

    // The dashboard's convert button: opens the converter, or says why not.
    void OnConvertButton();
    void ConvertScreenOpen(bool open);
    void OnchanageSliderValuechange();
    void OnConvertScreenBtnClick(const std::string& str);
    void SetMagicAlertPopupDetail(bool success);

    bool isOpen() const;
    bool popupShown() const;

  private:
    float Balance() const;
    float Price() const;
    void ShowTexts(int rackets, float cost, float remain);

    engine::Tween screenTween_, popupTween_;
};
