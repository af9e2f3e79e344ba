// Coins to rackets and the not-enough dialog.

#include "engine/ui/Controls.h"
#include "lobby/CoinToBat.h"
#include "lobby/NotEnought.h"
#include "lobby_fixture.h"

namespace {

using lobby_test::TextOf;

class Economy : public lobby_test::LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        gs_->gameMode = GameMode::Offline;
        MakeLobby({"Store"});
    }
    CoinToBat& convert() { return *CoinToBat::Inst; }
    void Balance(const char* coins, float price) {
        gs_->userInfo.Coins = coins;
        gs_->MagicRacketValue = price;
    }
    void Slide(float value) {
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
    EXPECT_EQ(TextOf(convert().convertMsg), "Would you like to convert 250\n coins to 1 bat?");
    Slide(2);
    EXPECT_EQ(TextOf(convert().convertMsg), "Would you like to convert 500\n coins to 2 bat?");
    EXPECT_EQ(TextOf(convert().remainMsg), "You have 500 coins as remain.");
    EXPECT_FLOAT_EQ(convert().convert_coins, 500);
    engine::ui::Handlers::Call("CoinToBat.OnConvertScreenBtnClick", "yes");
    EXPECT_EQ(sent().back(), Msg(R"({"en":"CTR","data":{"coins":"500"}})"));
    Seconds(0.4f);
    EXPECT_FALSE(convert().isOpen());
}

TEST_F(Economy, AFractionOfARacketIsDropped) {
    Balance("600", 250);
    convert().OnConvertButton();
    EXPECT_FLOAT_EQ(convert().CoinconvertSlider.slider->maxValue, 2.4f);
    Slide(2.4f);
    EXPECT_EQ(TextOf(convert().convertMsg), "Would you like to convert 500\n coins to 2 bat?");
    EXPECT_EQ(TextOf(convert().remainMsg), "You have 100 coins as remain.");
}

TEST_F(Economy, BigAmountsAreGrouped) {
    Balance("5000000", 1250000);
    convert().OnConvertButton();
    Slide(3);
    EXPECT_EQ(TextOf(convert().convertMsg),
              "Would you like to convert 3,750,000\n coins to 3 bat?");
    EXPECT_EQ(TextOf(convert().remainMsg), "You have 1,250,000 coins as remain.");
}

TEST_F(Economy, TooFewCoinsOrNoPriceShowTheFailureAndNothingOpens) {
    for (auto [coins, price] : {std::pair{"200", 250.f}, {"1000", 0.f}}) {
        Balance(coins, price);
        convert().OnConvertButton();
        EXPECT_FALSE(convert().isOpen());
        Seconds(0.4f);
        EXPECT_EQ(TextOf(convert().Magicracketdetail),
                  "Opps !! you do not have enough coins to convert into bat !!");
        EXPECT_TRUE(convert().popupShown());
        // While the result shows, the button does nothing.
        Balance("1000", 250);
        convert().OnConvertButton();
        EXPECT_FALSE(convert().isOpen());
        Seconds(2.6f);
        EXPECT_FALSE(convert().popupShown());
    }
    convert().SetMagicAlertPopupDetail(true);
    EXPECT_EQ(TextOf(convert().Magicracketdetail), "Coins converting to bat successfully !!");
}

TEST_F(Economy, TheNotEnoughDialogForCoinsAndForRackets) {
    NotEnought& dialog = *NotEnought::Inst;
    dialog.SetLabels(false);
    EXPECT_EQ(TextOf(dialog.Titlelbl), "Don't Have Enough Racket!!");
    EXPECT_EQ(TextOf(dialog.Desclbl), "You don't have enough racket to play tournament");
    EXPECT_EQ(TextOf(dialog.Desclbl1), "You have to buy RACKETs, tap on store.");
    EXPECT_EQ(dialog.Icon.image->sprite, "icon/racket");
    dialog.SetLabels(true);
    EXPECT_EQ(TextOf(dialog.Desclbl), "You don't have enough coin to play this match");
    EXPECT_EQ(TextOf(dialog.Desclbl1), "You have to buy COINs, tap on store.");
    EXPECT_EQ(dialog.Icon.image->sprite, "icon/coin");

    gs_->SetPrevMatch(1);
    TennisEventManager::OpenScreen("NotEnough");
    EXPECT_TRUE(dialog.isShown());
    EXPECT_EQ(header().highlighted(), -1);
    EXPECT_EQ(gs_->PrevMatch, 0);
    engine::ui::Handlers::Call("NotEnought.OnStoreBtnClick", "");
    EXPECT_EQ(opened_.back(), "Store");
    EXPECT_EQ(header().highlighted(), 3);
    EXPECT_FALSE(dialog.isShown());
    engine::ui::Handlers::Call("NotEnought.OnCancleClick", "");
    EXPECT_EQ(opened_.back(), "DashBoard");
    EXPECT_EQ(header().highlighted(), 0);
}

}  // namespace
