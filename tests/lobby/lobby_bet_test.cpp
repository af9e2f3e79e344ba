// The bet screen of live play: the stake list asked for on opening and its
// cards (repeats left out, later stakes drawn), the balance check of a card,
// the server's acceptance that sets up the match and opens the toss screen's
// search, its refusals, and the "OFR" and "NER" openings of the dispatcher.

#include "lobby/NotEnought.h"
#include "lobby/SelectCoin.h"
#include "lobby_fixture.h"
#include "ui/DataAlert.h"

namespace {

using lobby_test::TextOf;

// Drives the bet screen from both ends: Press and TapCard go through the engine's handlers as a
// tap would, Receive hands a server message to the dispatcher, and LastSent reads back what the
// lobby sent. SetUp leaves the lobby unbuilt, so a test can pick its screens and state first;
// bets() and the helpers that use it need MakeLobby before them.
class Bet : public lobby_test::LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        gs_->gameMode = GameMode::Online;
        gs_->userInfo.Coins = "5000";
    }
    SelectCoin& bets() { return lobby_->selectCoin(); }
    void Receive(const char* text) { receiver_->ReceiveData(Msg(text)); }
    void Press(const char* button) {
        engine::ui::Handlers::Call("MainDashboard.OnButtonClick", button);
    }
    // Live play on the dashboard, then the server's stake list.
    void OpenWithStakes(const char* live, const char* stakes) {
        // The press comes first because opening the screen sends the request that this list
        // answers. A test that calls this in a loop goes back to the dashboard before each round.
        Press(live);
        Receive(stakes);
    }
    std::vector<std::int64_t> Stakes() {
        std::vector<std::int64_t> out;
        for (const auto& c : bets().CoinInfo) out.push_back(c.coin_Price);
        return out;
    }
    // Reads the drawn nodes, while Stakes() reads the data behind them. Checking both catches a
    // stake that is stored without a card, or a card without a stake.
    std::vector<std::string> CardNames() {
        std::vector<std::string> out;
        for (const auto& child : bets().contentRect.children()) out.push_back(child->name);
        return out;
    }
    // Card nodes are named by position from 0, not by price: with stakes 100 and 500, TapCard(1)
    // picks 500.
    void TapCard(int index) {
        engine::ui::Node& card = bets().contentRect.Require(std::to_string(index));
        engine::ui::Node& play = card.Require("Select_play");
        // The button's own stored argument is passed on, so what the card was wired with decides
        // which stake gets checked.
        engine::ui::Handlers::Notify(play.button->onClick, play.button->listeners,
                                     play.button->onClick.arg);
    }
    // Needs at least one message sent before it, since back() on an empty list is undefined.
    const engine::Json& LastSent() { return sent().back(); }
};

TEST_F(Bet, LivePlayOpensTheBetScreenWhichAsksForTheStakes) {
    MakeLobby();
    Press("TL");
    EXPECT_EQ(opened_.back(), "SelectCoin");
    EXPECT_TRUE(bets().isShown());
    EXPECT_FALSE(dash().isShown());
    // The whole message is compared, so an extra field in the request would fail here as well as a
    // missing one.
    EXPECT_EQ(LastSent(), Msg(R"({"en":"BETLIST","data":{}})"));
}

TEST_F(Bet, EachStakeGetsACardInServerOrder) {
    MakeLobby();
    OpenWithStakes("OL", R"({"en":"BETLISTR","data":{"array":[100,500,1000,5000,10000,25000]}})");
    EXPECT_EQ(Stakes(), (std::vector<std::int64_t>{100, 500, 1000, 5000, 10000, 25000}));
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
    // A hard stop, because the lines below index cells 4 and 5 and would read past the end of a
    // shorter list.
    ASSERT_EQ(bets()._coin_Cells.size(), 6u);
    EXPECT_EQ(TextOf(bets()._coin_Cells[4]->Value),
              "<color=white><b><size=60>10,000</size></b></color>\nCoins");
    // Five coin looks in turn: the sixth card looks like the first.
    const auto& first = *bets()._coin_Cells[0]->CoinIcon.image;
    const auto& second = *bets()._coin_Cells[1]->CoinIcon.image;
    const auto& sixth = *bets()._coin_Cells[5]->CoinIcon.image;
    EXPECT_EQ(sixth.color, first.color);
    // Without this, five identical looks would also pass the comparison of the sixth card with the
    // first.
    EXPECT_NE(second.color, first.color);
    EXPECT_FALSE(DataAlert::Inst->isShown());
    EXPECT_TRUE(header().active());
    EXPECT_TRUE(gs_->isCanTouchUI);
}

TEST_F(Bet, TheRowIsCentredWhileItFitsAndStartsAtTheLeftOnceItOverflows) {
    MakeLobby();
    OpenWithStakes("OL", R"({"en":"BETLISTR","data":{"array":[100]}})");
    EXPECT_FLOAT_EQ(bets().contentRect.pivot.x, 0.5f);
    // The smallest count of cards wider than the row: with a row of 1000 and cards of 300 this
    // gives 3 + 1 = 4, or 1200 in all. An exact fit still gets one card more, so the list
    // overflows either way.
    int fit = static_cast<int>(bets().scrollbar_width / bets().scrollobj_width) + 1;
    std::string list = "{\"en\":\"BETLISTR\",\"data\":{\"array\":[";
    // Prices start at 200 and rise by one so that none repeats another or the 100 already drawn. A
    // repeat gets no card, and the row could then stay short of overflowing.
    for (int i = 0; i < fit; ++i) list += (i ? "," : "") + std::to_string(200 + i);
    Receive((list + "]}}").c_str());
    EXPECT_FLOAT_EQ(bets().contentRect.pivot.x, 0.f);
}

TEST_F(Bet, RepeatedStakesAreLeftOutAndALaterListDrawsItsNewOnes) {
    MakeLobby();
    // A list repeating a stake still shows its stakes, once each.
    OpenWithStakes("OL", R"({"en":"BETLISTR","data":{"array":[100,100,500]}})");
    EXPECT_EQ(Stakes(), (std::vector<std::int64_t>{100, 500}));
    // Names count the stakes that were kept, not their places in the message: 500 came third but
    // is card 1, with no gap left by the repeat.
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"0", "1"}));
    EXPECT_FALSE(DataAlert::Inst->isShown());
    // Opened again without leaving through the header: the same cards, plus new stakes.
    TennisEventManager::OpenScreen("SelectCoin");
    Receive(R"({"en":"BETLISTR","data":{"array":[100,500,2000]}})");
    EXPECT_EQ(Stakes(), (std::vector<std::int64_t>{100, 500, 2000}));
    // The new stake goes after the old ones, so the cards already on screen keep their indexes.
    EXPECT_EQ(CardNames(), (std::vector<std::string>{"0", "1", "2"}));
    // The cells and the stake data run in parallel, one cell for one stake at the same index.
    EXPECT_EQ(bets()._coin_Cells.size(), bets().CoinInfo.size());
    EXPECT_EQ(bets()._coin_Cells[2]->coin_val, 2000);
}

TEST_F(Bet, AnEmptyOrUnreadableListShowsTheNoDataBanner) {
    // Covers an empty array, an array with no usable entry, text where the array belongs, and no
    // array at all. In the second list the text, the negative, the zero, the fraction, the null
    // and the object are skipped one by one, which leaves nothing to draw.
    const char* lists[] = {
        R"({"en":"BETLISTR","data":{"array":[]}})",
        R"({"en":"BETLISTR","data":{"array":["100",-5,0,2.5,null,{"c":1}]}})",
        R"({"en":"BETLISTR","data":{"array":"100"}})",
        R"({"en":"BETLISTR","data":{}})",
    };
    MakeLobby();
    for (const char* list : lists) {
        // Clears cards of the round before, so the empty row checked below is the result of this
        // list, and returns to the dashboard where the live button is pressed.
        bets().RemoveAll();
        TennisEventManager::OpenScreen("DashBoard");
        OpenWithStakes("OL", list);
        EXPECT_TRUE(bets().CoinInfo.empty()) << list;
        EXPECT_EQ(bets().contentRect.childCount(), 0) << list;
        EXPECT_TRUE(DataAlert::Inst->isShown()) << list;
    }
}

TEST_F(Bet, NoListInTimeShowsTheNoDataBanner) {
    MakeLobby();
    Press("OL");
    // One second short of the threshold the screen is still waiting, so a banner now would be too
    // early. The next wait ends half a second past it.
    Seconds(gs_->UIClickThresholdTime - 1);
    EXPECT_FALSE(DataAlert::Inst->isShown());
    Seconds(1.5f);
    EXPECT_TRUE(DataAlert::Inst->isShown());
}

TEST_F(Bet, LeavingBeforeTheListComesShowsNoBannerElsewhere) {
    MakeLobby();
    Press("OL");
    TennisEventManager::OpenScreen("DashBoard");
    // Runs past the moment when the wait for the list would end, so a timeout still alive after
    // leaving would show its banner here.
    Seconds(gs_->UIClickThresholdTime + 1);
    EXPECT_FALSE(DataAlert::Inst->isShown());
}

TEST_F(Bet, ACardAsksOnceForTheBalanceCheck) {
    MakeLobby();
    OpenWithStakes("OL", R"({"en":"BETLISTR","data":{"array":[100,500]}})");
    // Counted after the list request, so the check below measures the taps alone.
    size_t before = sent().size();
    TapCard(1);
    EXPECT_EQ(LastSent(), Msg(R"({"en":"CHECKCOINS","data":{"coins":500,"flag":0}})"));
    // One tap on another card and one on the same card, both inside the wait. The count rises by
    // one for the three taps, so the wait blocks the whole row and not just the tapped card.
    TapCard(0);
    TapCard(1);
    EXPECT_EQ(sent().size(), before + 1);
    EXPECT_TRUE(bets().awaitingAnswer());
    // No answer within the threshold: the cards take a tap again.
    Seconds(gs_->UIClickThresholdTime + 0.5f);
    EXPECT_TRUE(bets().isCanClick);
    TapCard(0);
    EXPECT_EQ(LastSent(), Msg(R"({"en":"CHECKCOINS","data":{"coins":100,"flag":0}})"));
}

// A live play button and the number of sets its match must get.
struct AcceptCase {
    const char* live;
    int sets;
};

TEST_F(Bet, AnAcceptedStakeSetsUpTheMatchAndStartsTheSearch) {
    const AcceptCase cases[] = {{"OL", 1}, {"TL", 3}, {"FL", 5}};
    MakeLobby();
    for (const AcceptCase& c : cases) {
        // The round before ended on the toss screen, so the dashboard has to be opened again
        // before its button is pressed.
        TennisEventManager::OpenScreen("DashBoard");
        OpenWithStakes(c.live, R"({"en":"BETLISTR","data":{"array":[100,500]}})");
        TapCard(1);
        // Emptied after the tap, so the comparison below sees just the screens that the server's
        // answer opens.
        opened_.clear();
        // Set to the opposite of the expected value, which proves that the answer itself clears
        // it.
        gs_->isCanRePlay = true;
        Receive(
            R"({"en":"CHECKCOINSR","data":{"coins":5000,"betCoins":500,"offline":false,"flag":false}})");
        EXPECT_FALSE(gs_->isCanRePlay);
        EXPECT_EQ(gs_->gameMode, GameMode::Online) << c.live;
        EXPECT_EQ(gs_->curInningInfo.targetSets, c.sets) << c.live;
        EXPECT_FLOAT_EQ(gs_->curInningInfo.bet_coin, 500) << c.live;
        EXPECT_EQ(gs_->PrevMatch, 1);
        EXPECT_EQ(opened_, std::vector<std::string>{"TossSelection"}) << c.live;
        // The cards must go once the stake is accepted. The next round sends the same two prices
        // and builds its row from nothing.
        EXPECT_TRUE(bets().CoinInfo.empty());
        EXPECT_EQ(bets().contentRect.childCount(), 0);
        // Half a second later the toss screen offers the search; "Glob" asks for a player.
        Seconds(1.2f);
        EXPECT_TRUE(Shown(toss().Globle));
        engine::ui::Handlers::Call("TossSelectionPool.OnButtonClick", "Glob");
        EXPECT_EQ(LastSent().value("en", ""), "PR");
        // The player request carries the stake and the sets as text, whereas the balance check
        // sent the stake as a number.
        EXPECT_EQ(LastSent()["data"]["coins"], "500");
        EXPECT_EQ(LastSent()["data"]["type"], std::to_string(c.sets));
        Seconds(1);
        EXPECT_TRUE(toss().searching());
        // Set by hand so the next round starts from the same touch state as the first, whatever
        // the search left in it.
        gs_->isCanTouchUI = true;
    }
}

// The length of a live match is read back from the words of the title, so the dashboard's wording
// and SetsOfTitle have to change together.
TEST_F(Bet, TheSetsComeFromTheTossScreensTitle) {
    const std::pair<const char*, int> titles[] = {{"Play Live Match ONE SET", 1},
                                                  {"Play Live Match THREE SET", 3},
                                                  {"Play Live Match FIVE SET", 5},
                                                  {"", 5}};
    for (auto [title, sets] : titles) EXPECT_EQ(SelectCoin::SetsOfTitle(title), sets) << title;
}

TEST_F(Bet, ARefusedStakeWithCoinsLeftSaysSo) {
    MakeLobby();
    OpenWithStakes("OL", R"({"en":"BETLISTR","data":{"array":[100,50000]}})");
    TapCard(1);
    // The balance comes as text here and as a number in the accepted case, so both forms have to
    // be read. It is below the stake but not zero, which is what selects this message over the
    // store.
    Receive(
        R"({"en":"CHECKCOINSR","data":{"coins":"5000","betCoins":50000,"offline":false,"flag":true}})");
    Seconds(0.6f);
    EXPECT_TRUE(Shown(dash().EnoughBetScreen));
    EXPECT_EQ(TextOf(dash().NotCoinTxt), "You don't have enough coins for this bet");
    EXPECT_EQ(gs_->PrevMatch, 0);
    EXPECT_FALSE(Opened("TossSelection"));
    // The cards stay after a refusal and take taps again, so the player can still choose the stake
    // of 100.
    EXPECT_EQ(bets().CoinInfo.size(), 2u);
    EXPECT_TRUE(bets().isCanClick);
}

TEST_F(Bet, ARefusedStakeWithNoCoinsGoesToTheStore) {
    // The store is among the screens here. The next test sends the same refusal without it and
    // must end in the dialog instead.
    MakeLobby({"Store"});
    OpenWithStakes("OL", R"({"en":"BETLISTR","data":{"array":[100]}})");
    TapCard(0);
    Receive(
        R"({"en":"CHECKCOINSR","data":{"coins":0,"betCoins":100,"offline":false,"flag":true}})");
    EXPECT_EQ(opened_.back(), "Store");
    EXPECT_EQ(header().highlighted(), 3);
    EXPECT_FALSE(Opened("TossSelection"));
}

TEST_F(Bet, ARefusedStakeWithNoCoinsAndNoStoreOpensTheNotEnoughDialog) {
    MakeLobby();
    OpenWithStakes("OL", R"({"en":"BETLISTR","data":{"array":[100]}})");
    TapCard(0);
    Receive(
        R"({"en":"CHECKCOINSR","data":{"coins":0,"betCoins":100,"offline":false,"flag":true}})");
    EXPECT_EQ(opened_.back(), "NotEnough");
    EXPECT_TRUE(NotEnought::Inst->isShown());
    EXPECT_EQ(TextOf(NotEnought::Inst->Titlelbl), "Don't Have Enough Coin!!");
}

TEST_F(Bet, AnAnswerNobodyHereAskedForStartsNothing) {
    MakeLobby({"Store"});
    OpenWithStakes("OL", R"({"en":"BETLISTR","data":{"array":[100]}})");
    TapCard(0);
    // The player leaves through the header before the answer: the cards go.
    header().OnButtonClick(3);
    EXPECT_TRUE(bets().CoinInfo.empty());
    // Leaving through the header opened a screen of its own, so the list is emptied before the
    // late answer arrives.
    opened_.clear();
    Receive(
        R"({"en":"CHECKCOINSR","data":{"coins":5000,"betCoins":100,"offline":false,"flag":false}})");
    // The answer says the stake is fine, yet it starts nothing: once the cards are gone the check
    // no longer belongs to a waiting bet.
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(gs_->PrevMatch, 0);
    // A half answer stops at its missing field.
    OpenWithStakes("OL", R"({"en":"BETLISTR","data":{"array":[100]}})");
    TapCard(0);
    opened_.clear();
    // With "flag" and "offline" left out the answer neither accepts nor refuses, and no screen may
    // open on a guess.
    Receive(R"({"en":"CHECKCOINSR","data":{"coins":5000,"betCoins":100}})");
    EXPECT_TRUE(opened_.empty());
}

TEST_F(Bet, TheDashboardsDelayedReplayChecksTheCurrentStake) {
    MakeLobby();
    gs_->curInningInfo.bet_coin = 1000;
    gs_->curInningInfo.targetSets = 3;
    // The replay skips the cards and takes its stake from bet_coin, then joins the same path as a
    // tap: the same request and the same wait for an answer.
    dash().onDelayReplay();
    EXPECT_EQ(LastSent(), Msg(R"({"en":"CHECKCOINS","data":{"coins":1000,"flag":0}})"));
    EXPECT_TRUE(bets().awaitingAnswer());
}

struct OfrCase {
    const char* message;
    const char* opens;
};

TEST_F(Bet, OfrInTheLobbyOpensTheNotEnoughDialogOrTheBetScreen) {
    // A balance of exactly 0 opens the dialog, while 100 and -1 both lead to the bet screen, so a
    // test for "zero or less" would break the last case. "table" is false for both 0 and -1, which
    // shows that it does not decide between them.
    const OfrCase cases[] = {
        {R"({"en":"OFR","data":{"coins":0,"table":false}})", "NotEnough"},
        {R"({"en":"OFR","data":{"coins":100,"table":true}})", "SelectCoin"},
        {R"({"en":"OFR","data":{"coins":-1,"table":false}})", "SelectCoin"},
    };
    MakeLobby();
    for (const OfrCase& c : cases) {
        // Puts the racket texts in first, so the coin title checked after the loop has to come
        // from the message.
        NotEnought::Inst->SetLabels(false);
        TennisEventManager::OpenScreen("DashBoard");
        opened_.clear();
        Receive(c.message);
        EXPECT_EQ(opened_, std::vector<std::string>{c.opens}) << c.message;
    }
    // The coin case spoke of coins.
    Receive(R"({"en":"OFR","data":{"coins":0,"table":false}})");
    EXPECT_EQ(TextOf(NotEnought::Inst->Titlelbl), "Don't Have Enough Coin!!");
    // The bet screen case asked for the stakes.
    Receive(R"({"en":"OFR","data":{"coins":100,"table":false}})");
    EXPECT_EQ(LastSent(), Msg(R"({"en":"BETLIST","data":{}})"));
}

TEST_F(Bet, NerOpensTheNotEnoughDialogForRackets) {
    MakeLobby();
    opened_.clear();
    // The message has no "data" at all, so the dispatcher must open the dialog without reading
    // any.
    Receive(R"({"en":"NER"})");
    EXPECT_EQ(opened_, std::vector<std::string>{"NotEnough"});
    EXPECT_TRUE(NotEnought::Inst->isShown());
    EXPECT_EQ(TextOf(NotEnought::Inst->Titlelbl), "Don't Have Enough Racket!!");
    EXPECT_EQ(NotEnought::Inst->Icon.image->sprite, "icon/racket");
}

TEST_F(Bet, AfterTheLobbyGoesItsMessagesAreDropped) {
    MakeLobby();
    lobby_.reset();
    // Destroying the lobby must clear the static pointer. The dispatcher outlives the screens and
    // would otherwise hand the next messages to a destroyed object.
    EXPECT_EQ(SelectCoin::Inst, nullptr);
    Receive(R"({"en":"BETLISTR","data":{"array":[100]}})");
    Receive(
        R"({"en":"CHECKCOINSR","data":{"coins":5000,"betCoins":100,"offline":false,"flag":false}})");
    Receive(R"({"en":"NER"})");
    EXPECT_EQ(gs_->PrevMatch, 0);
}

}  // namespace
