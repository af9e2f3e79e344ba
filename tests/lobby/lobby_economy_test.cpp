// Coins to rackets at the server's price (unknown price, the slider's range,
// exact coins for large balances, the request id, the server's answers) and
// the not-enough dialog.

#include <cmath>
#include <limits>

#include "engine/ui/Controls.h"
#include "lobby/CoinToBat.h"
#include "lobby/NotEnought.h"
#include "lobby_fixture.h"

namespace {

using lobby_test::TextOf;

// Builds the lobby in SetUp with the store among its screens, so the tests start with a converter
// and a dialog in place. Balance sets what the converter calculates from, and Slide moves the
// choice.
class Economy : public lobby_test::LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        gs_->gameMode = GameMode::Offline;
        MakeLobby({"Store"});
    }
    CoinToBat& convert() { return *CoinToBat::Inst; }
    // Call it before OnConvertButton, which works out the slider's range from these two values:
    // 1000 coins at a price of 250 give a range up to 4.
    void Balance(const char* coins, float price) {
        gs_->userInfo.Coins = coins;
        gs_->MagicRacketValue = price;
    }
    void Slide(float value) {
        // The value is placed first and the change handler is then called by name, because the
        // handler works out the texts and the coins from where the slider stands.
        engine::ui::SetSliderValue(convert().CoinconvertSlider, value, false);
        engine::ui::Handlers::Call("CoinToBat.OnchanageSliderValuechange", "");
    }
};

TEST_F(Economy, TheSliderRunsFromOneToWhatTheBalanceBuys) {
    Balance("1000", 250);
    engine::ui::Handlers::Call("MainDashboard.OnCointoRacketClick", "");
    Seconds(0.5f);
    EXPECT_TRUE(convert().isOpen());
    const engine::ui::Slider& slider = *convert().CoinconvertSlider.slider;
    EXPECT_FLOAT_EQ(slider.minValue, 1);
    EXPECT_FLOAT_EQ(slider.maxValue, 4);
    // The screen opens on one racket, the lower end of the range, and so shows the price of one.
    EXPECT_EQ(TextOf(convert().convertMsg), "Would you like to convert 250\n coins to 1 bat?");
    Slide(2);
    EXPECT_EQ(TextOf(convert().convertMsg), "Would you like to convert 500\n coins to 2 bat?");
    // Two rackets cost 2 x 250 = 500 of the 1000 coins, which leaves 500.
    EXPECT_EQ(TextOf(convert().remainMsg), "You have 500 coins as remain.");
    EXPECT_EQ(convert().convert_coins, 500);
    engine::ui::Handlers::Call("CoinToBat.OnConvertScreenBtnClick", "yes");
    EXPECT_EQ(sent().back()["data"]["coins"], "500");
    Seconds(0.4f);
    EXPECT_FALSE(convert().isOpen());
}

TEST_F(Economy, EachConversionCarriesItsOwnRequestId) {
    Balance("1000", 250);
    std::vector<std::string> ids;
    for (int i = 0; i < 2; ++i) {
        convert().OnConvertButton();
        engine::ui::Handlers::Call("CoinToBat.OnConvertScreenBtnClick", "yes");
        const engine::Json& data = sent().back()["data"];
        ASSERT_EQ(sent().back().value("en", ""), "CTR");
        // The id is text of 16 lowercase hex digits. The type is checked first because get would
        // throw on another type.
        ASSERT_TRUE(data["rid"].is_string());
        ids.push_back(data["rid"].get<std::string>());
        EXPECT_EQ(ids.back().size(), 16u);
        EXPECT_EQ(ids.back().find_first_not_of("0123456789abcdef"), std::string::npos);
        // Gives the screen time to close before the button opens it again for the next conversion.
        Seconds(0.5f);
    }
    // Both conversions ask for the same coins, so the id is what tells one request from the other.
    EXPECT_NE(ids[0], ids[1]);
    // "no" sends nothing.
    size_t before = sent().size();
    convert().OnConvertButton();
    engine::ui::Handlers::Call("CoinToBat.OnConvertScreenBtnClick", "no");
    EXPECT_EQ(sent().size(), before);
}

struct BigCase {
    const char* coins;
    float price;
    const char* sent;  // the coins of "CTR" at the slider's end
    const char* remain;
};

TEST_F(Economy, LargeBalancesConvertToTheExactCoins) {
    // In the second case 12345678 / 250 is 49382.7, so 49382 rackets cost 12345500 and 178 coins
    // remain. A float holds whole numbers exactly up to 16777216. The last balance would round to
    // 123456792, three coins more than the player has, so the choice must be limited to the
    // balance.
    const BigCase cases[] = {
        {"12345678", 2, "12345678", "You have 0 coins as remain."},
        {"12345678", 250, "12345500", "You have 178 coins as remain."},
        // The slider (a float) cannot hold this count; the choice stays within the balance.
        {"123456789", 1, "123456789", "You have 0 coins as remain."},
    };
    for (const BigCase& c : cases) {
        Balance(c.coins, c.price);
        convert().OnConvertButton();
        Seconds(0.5f);
        ASSERT_TRUE(convert().isOpen()) << c.coins;
        // Uses the slider's own upper end and not a number from the table, so any rounding in the
        // range reaches the calculation.
        Slide(convert().CoinconvertSlider.slider->maxValue);
        EXPECT_EQ(TextOf(convert().remainMsg), c.remain) << c.coins;
        engine::ui::Handlers::Call("CoinToBat.OnConvertScreenBtnClick", "yes");
        EXPECT_EQ(sent().back()["data"]["coins"], c.sent) << c.coins;
        Seconds(0.5f);
    }
}

TEST_F(Economy, AFractionOfARacketIsDropped) {
    Balance("600", 250);
    convert().OnConvertButton();
    // The range keeps the fraction, 600 / 250 = 2.4, so the end of the slider lies between two
    // rackets. The choice is cut to 2, which costs 500 and leaves 100.
    EXPECT_FLOAT_EQ(convert().CoinconvertSlider.slider->maxValue, 2.4f);
    Slide(2.4f);
    EXPECT_EQ(TextOf(convert().convertMsg), "Would you like to convert 500\n coins to 2 bat?");
    EXPECT_EQ(TextOf(convert().remainMsg), "You have 100 coins as remain.");
}

TEST_F(Economy, BigAmountsAreGrouped) {
    Balance("5000000", 1250000);
    convert().OnConvertButton();
    // Three of the four affordable rackets cost 3 x 1250000 = 3750000, so both the cost and the
    // remainder need two separators.
    Slide(3);
    EXPECT_EQ(TextOf(convert().convertMsg),
              "Would you like to convert 3,750,000\n coins to 3 bat?");
    EXPECT_EQ(TextOf(convert().remainMsg), "You have 1,250,000 coins as remain.");
}

struct RefusedCase {
    const char* coins;
    float price;
    const char* says;
};

TEST_F(Economy, TooFewCoinsOrNoPriceYetSayWhyAndNothingOpens) {
    // The price is judged before the balance: 0 coins at price 0 reports the unknown price, not
    // too few coins. NaN needs its own care, because a comparison such as "price <= 0" is false
    // for it.
    const RefusedCase cases[] = {
        {"200", 250, CoinToBat::kFailure},
        {"1000", 0, CoinToBat::kPriceUnknown},
        {"0", 0, CoinToBat::kPriceUnknown},
        {"1000", -250, CoinToBat::kPriceUnknown},
        {"1000", std::numeric_limits<float>::quiet_NaN(), CoinToBat::kPriceUnknown},
    };
    for (const RefusedCase& c : cases) {
        Balance(c.coins, c.price);
        convert().OnConvertButton();
        // Compares addresses and not letters, which works because the table holds the constant
        // itself.
        if (c.says == CoinToBat::kPriceUnknown)
            convert().ConvertScreenOpen(true);  // not even when asked directly
        EXPECT_FALSE(convert().isOpen()) << c.coins << " " << c.price;
        // Dividing by a price of zero would give an infinite range or NaN, and neither may reach
        // the slider.
        EXPECT_TRUE(std::isfinite(convert().CoinconvertSlider.slider->maxValue));
        Seconds(0.4f);
        EXPECT_EQ(TextOf(convert().Magicracketdetail), c.says) << c.coins << " " << c.price;
        EXPECT_TRUE(convert().popupShown());
        // While the result shows, the button does nothing.
        Balance("1000", 250);
        convert().OnConvertButton();
        EXPECT_FALSE(convert().isOpen());
        // Makes 3 seconds in all since the press, by which time the pop-up has gone and the next
        // case can start.
        Seconds(2.6f);
        EXPECT_FALSE(convert().popupShown());
    }
    convert().SetMagicAlertPopupDetail(true);
    EXPECT_EQ(TextOf(convert().Magicracketdetail), "Coins converting to bat successfully !!");
}

TEST_F(Economy, TheServersAnswersToAConversion) {
    Balance("1000", 250);
    // Accepted: the success pop-up.
    convert().OnConvertButton();
    engine::ui::Handlers::Call("CoinToBat.OnConvertScreenBtnClick", "yes");
    receiver_->ReceiveData(Msg(R"({"en":"CTRR"})"));
    Seconds(0.4f);
    EXPECT_EQ(TextOf(convert().Magicracketdetail), CoinToBat::kSuccess);
    // The button does nothing while a result shows, so the pop-up has to go before the second
    // conversion.
    Seconds(3);
    // Refused: the failure pop-up, and the dispatcher's not-enough dialog for coins.
    convert().OnConvertButton();
    engine::ui::Handlers::Call("CoinToBat.OnConvertScreenBtnClick", "yes");
    opened_.clear();
    // One message has two readers here: the converter takes it as the refusal of its request, and
    // the dispatcher opens the dialog.
    receiver_->ReceiveData(Msg(R"({"en":"OFR","data":{"coins":0,"table":false}})"));
    Seconds(0.4f);
    EXPECT_EQ(TextOf(convert().Magicracketdetail), CoinToBat::kFailure);
    EXPECT_TRUE(convert().popupShown());
    EXPECT_EQ(opened_, std::vector<std::string>{"NotEnough"});
    EXPECT_EQ(TextOf(NotEnought::Inst->Titlelbl), "Don't Have Enough Coin!!");
    Seconds(3);
    // An "OFR" with no conversion on its way shows no converter pop-up, nor one
    // long after a conversion that was never answered.
    receiver_->ReceiveData(Msg(R"({"en":"OFR","data":{"coins":0,"table":false}})"));
    Seconds(0.4f);
    EXPECT_FALSE(convert().popupShown());
    convert().OnConvertButton();
    engine::ui::Handlers::Call("CoinToBat.OnConvertScreenBtnClick", "yes");
    // Goes past the wait for an answer, after which the conversion counts as over and a later
    // refusal is no longer its own.
    Seconds(gs_->UIClickThresholdTime + 1);
    receiver_->ReceiveData(Msg(R"({"en":"OFR","data":{"coins":0,"table":false}})"));
    Seconds(0.4f);
    EXPECT_FALSE(convert().popupShown());
}

TEST_F(Economy, TheNotEnoughDialogForCoinsAndForRackets) {
    NotEnought& dialog = *NotEnought::Inst;
    // False selects the racket texts and icon, and true the coin ones. Switching on the same
    // dialog shows that the second call replaces the first set.
    dialog.SetLabels(false);
    EXPECT_EQ(TextOf(dialog.Titlelbl), "Don't Have Enough Racket!!");
    EXPECT_EQ(TextOf(dialog.Desclbl), "You don't have enough racket to play tournament");
    EXPECT_EQ(TextOf(dialog.Desclbl1), "You have to buy RACKETs, tap on store.");
    EXPECT_EQ(dialog.Icon.image->sprite, "icon/racket");
    dialog.SetLabels(true);
    EXPECT_EQ(TextOf(dialog.Desclbl), "You don't have enough coin to play this match");
    EXPECT_EQ(TextOf(dialog.Desclbl1), "You have to buy COINs, tap on store.");
    EXPECT_EQ(dialog.Icon.image->sprite, "icon/coin");

    // Set to 1 first, so the 0 checked below must come from opening the dialog.
    gs_->SetPrevMatch(1);
    TennisEventManager::OpenScreen("NotEnough");
    EXPECT_TRUE(dialog.isShown());
    // The dialog belongs to none of the header's tabs, so none is lit until the store button
    // lights tab 3.
    EXPECT_EQ(header().highlighted(), -1);
    EXPECT_EQ(gs_->PrevMatch, 0);
    engine::ui::Handlers::Call("NotEnought.OnStoreBtnClick", "");
    EXPECT_EQ(opened_.back(), "Store");
    EXPECT_EQ(header().highlighted(), 3);
    EXPECT_FALSE(dialog.isShown());
    // Called after the store has already closed the dialog. It still has to lead to the dashboard
    // and light the first tab.
    engine::ui::Handlers::Call("NotEnought.OnCancleClick", "");
    EXPECT_EQ(opened_.back(), "DashBoard");
    EXPECT_EQ(header().highlighted(), 0);
}

}  // namespace
