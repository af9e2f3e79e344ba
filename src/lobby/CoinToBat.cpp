#include "lobby/CoinToBat.h"

#include <cmath>

#include "core/GS.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Node.h"
#include "engine/ui/NodeTweens.h"
#include "net/SocketEventReceiver.h"
#include "ui/ClickSound.h"
#include "ui/ServerRequests.h"

namespace {
void SetText(engine::ui::Node& node, const std::string& value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}
std::int64_t Whole(float v) {
    return static_cast<std::int64_t>(std::llround(v));
}
}  // namespace

CoinToBat::CoinToBat(engine::ui::Node& convertScreen, engine::ui::Node& resultPopup)
    : ConvertScreen(convertScreen),
      CoinconvertSlider(convertScreen.Require("CoinconvertSlider")),
      convertMsg(convertScreen.Require("convertMsg")),
      remainMsg(convertScreen.Require("remainMsg")),
      MagicracketAlert(resultPopup),
      Magicracketdetail(resultPopup.Require("Magicracketdetail")) {
    if (!CoinconvertSlider.slider) CoinconvertSlider.slider.emplace();
    ConvertScreen.localScale = engine::Vec3::zero();
    MagicracketAlert.localScale = engine::Vec3::zero();
    engine::ui::Handlers::Register(*this, "CoinToBat.OnchanageSliderValuechange",
                                   [this](const std::string&) { OnchanageSliderValuechange(); });
    engine::ui::Handlers::Register(
        *this, "CoinToBat.OnConvertScreenBtnClick",
        [this](const std::string& arg) { OnConvertScreenBtnClick(arg); });
    SocketEventReceiver::On("CTRR", *this,
                            [this](const engine::Json&) { SetMagicAlertPopupDetail(true); });
}

CoinToBat::~CoinToBat() = default;

float CoinToBat::Balance() const {
    return GS::Inst ? engine::json::ParseFloat(GS::Inst->userInfo.Coins).value_or(0) : 0;
}

float CoinToBat::Price() const {
    return GS::Inst ? GS::Inst->MagicRacketValue : 0;
}

bool CoinToBat::isOpen() const {
    return ConvertScreen.localScale.x > 0;
}

bool CoinToBat::popupShown() const {
    return MagicracketAlert.localScale.x > 0 || popupTween_.running();
}

void CoinToBat::OnConvertButton() {
    if (popupShown()) return;
    float price = Price();
    if (!(price > 0) || !std::isfinite(price)) {
        engine::log::Warning("CoinToBat: the price of a racket is not known; nothing converted");
        SetMagicAlertPopupDetail(false);
        return;
    }
    if (Balance() >= price)
        ConvertScreenOpen(true);
    else
        SetMagicAlertPopupDetail(false);
}

void CoinToBat::ShowTexts(int rackets, float cost, float remain) {
    SetText(convertMsg, "Would you like to convert " + GS::FormateCoins(Whole(cost)) +
                            "\n coins to " + std::to_string(rackets) + " bat?");
    SetText(remainMsg, "You have " + GS::FormateCoins(Whole(remain)) + " coins as remain.");
    convert_coins = cost;
}

void CoinToBat::ConvertScreenOpen(bool open) {
    screenTween_.Cancel();
    if (!open) {
        screenTween_ = engine::ui::ScaleTo(*this, ConvertScreen, engine::Vec3::zero(), 0.3f);
        return;
    }
    float price = Price(), balance = Balance();
    engine::ui::Slider& slider = *CoinconvertSlider.slider;
    slider.minValue = 1;
    slider.maxValue = balance / price;
    engine::ui::SetSliderValue(CoinconvertSlider, 1, false);
    ShowTexts(1, price, balance - price);
    screenTween_ = engine::ui::ScaleTo(*this, ConvertScreen, engine::Vec3::one(), 0.4f)
                       .setEase(engine::Ease::OutExpo)
                       .setIgnoreTimeScale(true);
}

void CoinToBat::OnchanageSliderValuechange() {
    int rackets = static_cast<int>(CoinconvertSlider.slider->value);
    float cost = Price() * static_cast<float>(rackets);
    ShowTexts(rackets, cost, Balance() - cost);
}

void CoinToBat::OnConvertScreenBtnClick(const std::string& str) {
    PlayClickSound();
    if (str == "yes")
        ServerRequests::Send(
            ServerRequests::Envelope("CTR", {{"coins", ServerRequests::StakeText(convert_coins)}}));
    ConvertScreenOpen(false);
}

void CoinToBat::SetMagicAlertPopupDetail(bool success) {
    SetText(Magicracketdetail, success ? kSuccess : kFailure);
    popupTween_.Cancel();
    MagicracketAlert.localScale = engine::Vec3::zero();
    popupTween_ = engine::ui::ScaleTo(*this, MagicracketAlert, engine::Vec3::one(), 0.3f)
                      .setEase(engine::Ease::OutBounce)
                      .setIgnoreTimeScale(true);
    engine::CancelInvoke(*this, "HidePopup");
    engine::Invoke(*this, "HidePopup", 0.3f + 2.f, [this] {
        popupTween_ = engine::ui::ScaleTo(*this, MagicracketAlert, engine::Vec3::zero(), 0.5f)
                          .setEase(engine::Ease::OutExpo);
    });
}
