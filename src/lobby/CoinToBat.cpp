/*
 * Turns coins into rackets through a slider panel and reports the result in a pop-up.
 * OnConvertButton opens the panel or shows why it can't; slider changes go through Cost and
 * ShowTexts, which also stores the amount that "yes" will send. The flag converting_ is set with
 * the request and cleared by "CTRR", "OFR" or a timeout, so that a refusal meant for something
 * else is not reported here. Balance and Price read GS afresh on each call.
 */
#include "lobby/CoinToBat.h"

#include <algorithm>
#include <cmath>
#include <random>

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
    SocketEventReceiver::On("CTRR", *this, [this](const engine::Json&) {
        converting_ = false;
        SetMagicAlertPopupDetail(true);
    });
    // The server refuses a conversion with "OFR" (the dispatcher also opens
    // the not-enough dialog); only a conversion on its way shows the failure.
    SocketEventReceiver::On("OFR", *this, [this](const engine::Json&) {
        if (!converting_) return;
        converting_ = false;
        SetMagicAlertPopupDetail(false);
    });
}

CoinToBat::~CoinToBat() = default;

// GS keeps the coins as text. A whole number is taken as it is; otherwise a fractional one is
// rounded down, so "1250.75" counts as 1250. Unreadable or infinite values give 0.
std::int64_t CoinToBat::Balance() const {
    if (!GS::Inst) return 0;
    const std::string& coins = GS::Inst->userInfo.Coins;
    if (auto whole = engine::json::ParseLong(coins)) return *whole;
    if (auto real = engine::json::ParseFloat(coins); real && std::isfinite(*real))
        return static_cast<std::int64_t>(std::floor(*real));
    return 0;
}

float CoinToBat::Price() const {
    return GS::Inst ? GS::Inst->MagicRacketValue : 0;
}

bool CoinToBat::PriceKnown() const {
    float price = Price();
    // NaN fails the first comparison and infinity the second, so callers that checked this divide
    // by a finite positive number.
    return price > 0 && std::isfinite(price);
}

// Rounds the total, not the price of one racket: at 2.5 coins, three rackets come to 7.5, rounded
// to 8.
std::int64_t CoinToBat::Cost(std::int64_t rackets) const {
    return static_cast<std::int64_t>(
        std::llround(static_cast<double>(Price()) * static_cast<double>(rackets)));
}

// Callers check PriceKnown first, since this divides by the price. The result is at least 1 even
// when the balance buys none, and the cap of 9e15 keeps the cast to a 64-bit integer in range.
std::int64_t CoinToBat::MostRackets() const {
    double most = std::floor(static_cast<double>(Balance()) / static_cast<double>(Price()));
    return most >= 1 ? static_cast<std::int64_t>(std::min(most, 9e15)) : 1;
}

bool CoinToBat::isOpen() const {
    return ConvertScreen.localScale.x > 0;
}

bool CoinToBat::popupShown() const {
    // The running tween counts too, because ShowResult starts the pop-up from scale zero.
    return MagicracketAlert.localScale.x > 0 || popupTween_.running();
}

std::string CoinToBat::RequestId() {
    static std::random_device source;
    // Two 32-bit draws fill 64 bits, and each of the 16 digits below uses up four of them, lowest
    // first: bits ending in 0x2f start the id with "f2".
    std::uint64_t bits = (static_cast<std::uint64_t>(source()) << 32) ^ source();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id(16, '0');
    for (char& c : id) {
        c = kDigits[bits & 0xf];
        bits >>= 4;
    }
    return id;
}

void CoinToBat::OnConvertButton() {
    if (popupShown()) return;
    if (!PriceKnown()) {
        engine::log::Info("CoinToBat: the price of a racket is not known yet; nothing opens");
        ShowResult(kPriceUnknown);
        return;
    }
    if (Balance() >= static_cast<double>(Price()))
        ConvertScreenOpen(true);
    else
        SetMagicAlertPopupDetail(false);
}

void CoinToBat::ShowTexts(std::int64_t rackets, std::int64_t cost, std::int64_t remain) {
    SetText(convertMsg, "Would you like to convert " + GS::FormateCoins(cost) + "\n coins to " +
                            std::to_string(rackets) + " bat?");
    SetText(remainMsg, "You have " + GS::FormateCoins(remain) + " coins as remain.");
    // What "yes" sends is thus the very amount shown in the text.
    convert_coins = cost;
}

void CoinToBat::ConvertScreenOpen(bool open) {
    screenTween_.Cancel();
    if (!open) {
        screenTween_ = engine::ui::ScaleTo(*this, ConvertScreen, engine::Vec3::zero(), 0.3f);
        return;
    }
    if (!PriceKnown()) return;
    std::int64_t balance = Balance();
    engine::ui::Slider& slider = *CoinconvertSlider.slider;
    slider.minValue = 1;
    // With 1000 coins at 300 each the slider ends at about 3.33; its handler drops the fraction,
    // so the top position means 3 rackets.
    slider.maxValue =
        static_cast<float>(static_cast<double>(balance) / static_cast<double>(Price()));
    // Opening goes back to one racket whatever was chosen before, and ShowTexts resets
    // convert_coins to match.
    engine::ui::SetSliderValue(CoinconvertSlider, 1, false);
    ShowTexts(1, Cost(1), balance - Cost(1));
    screenTween_ = engine::ui::ScaleTo(*this, ConvertScreen, engine::Vec3::one(), 0.4f)
                       .setEase(engine::Ease::OutExpo)
                       .setIgnoreTimeScale(true);
}

void CoinToBat::OnchanageSliderValuechange() {
    if (!PriceKnown()) return;
    // The slider's fraction is dropped, and a float slider never buys more
    // than the balance does.
    double value = CoinconvertSlider.slider->value;
    std::int64_t rackets =
        std::isfinite(value) && value >= 1
            ? std::min(static_cast<std::int64_t>(std::min(value, 9e15)), MostRackets())
            : 1;
    std::int64_t cost = Cost(rackets);
    ShowTexts(rackets, cost, Balance() - cost);
}

void CoinToBat::OnConvertScreenBtnClick(const std::string& str) {
    PlayClickSound();
    if (str == "yes" && convert_coins > 0) {
        converting_ = true;
        ServerRequests::Send(ServerRequests::Envelope(
            "CTR", {{"coins", std::to_string(convert_coins)}, {"rid", RequestId()}}));
        // An answer that never comes leaves no conversion waiting for a later "OFR".
        float wait = GS::Inst ? GS::Inst->UIClickThresholdTime : 20.f;
        // A timeout left from an earlier request would otherwise clear converting_ while the new
        // one is still waiting.
        engine::CancelInvoke(*this, "ConvertTimeOut");
        engine::Invoke(*this, "ConvertTimeOut", wait, [this] { converting_ = false; });
    }
    ConvertScreenOpen(false);
}

void CoinToBat::SetMagicAlertPopupDetail(bool success) {
    ShowResult(success ? kSuccess : kFailure);
}

void CoinToBat::ShowResult(const char* text) {
    SetText(Magicracketdetail, text);
    popupTween_.Cancel();
    MagicracketAlert.localScale = engine::Vec3::zero();
    popupTween_ = engine::ui::ScaleTo(*this, MagicracketAlert, engine::Vec3::one(), 0.3f)
                      .setEase(engine::Ease::OutBounce)
                      .setIgnoreTimeScale(true);
    // A second result within the waiting time restarts the countdown; otherwise the first timer
    // would hide the new text early.
    engine::CancelInvoke(*this, "HidePopup");
    engine::Invoke(*this, "HidePopup", 0.3f + 2.f, [this] {
        popupTween_ = engine::ui::ScaleTo(*this, MagicracketAlert, engine::Vec3::zero(), 0.5f)
                          .setEase(engine::Ease::OutExpo);
    });
}
