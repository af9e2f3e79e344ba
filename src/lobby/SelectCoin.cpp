/*
 * Fetches the stakes on offer, draws a card for each and turns a tapped card into a server balance
 * check that ends in a new match or a refusal. Opening the screen leads to RequestDataToServer,
 * whose answer fills CoinInfo and _coin_Cells in step. A tap goes from the cell through
 * OnCardAction to NewPlayStart, and the reply arrives in Bet_Coin_Check_Resp. isCanClick holds
 * back further taps while awaiting_ marks a reply as wanted; the answer, the time-out and
 * RemoveAll reset both. Two named timers, NoData and CheckTimeOut, cover the waits.
 */
#include "lobby/SelectCoin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/GS.h"
#include "core/Loading.h"
#include "core/ScreenNames.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Node.h"
#include "lobby/MainDashboard.h"
#include "lobby/NotEnought.h"
#include "lobby/UIHeader.h"
#include "net/SocketEventReceiver.h"
#include "ui/DataAlert.h"
#include "ui/ServerRequests.h"

namespace {

constexpr int kIconCount = 5;

void ShowLoading() {
    if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
}
void HideLoading() {
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
}
void ShowNoData(bool show) {
    if (DataAlert::Inst) DataAlert::Inst->ShowAlert(show);
}
// Both waits use this time; without a GS it is 20 seconds.
float ThresholdSeconds() {
    return GS::Inst ? GS::Inst->UIClickThresholdTime : 20.f;
}

// A stake of the list: a bare JSON number of whole coins above zero.
std::optional<std::int64_t> StakeOf(const engine::Json& value) {
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() == 0) return std::nullopt;
        // An unsigned value beyond the signed range is capped at INT64_MAX, as the cast alone
        // would turn it negative.
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(value.get<std::uint64_t>(), INT64_MAX));
    }
    if (value.is_number_integer()) {
        if (value.get<std::int64_t>() > 0) return value.get<std::int64_t>();
        return std::nullopt;
    }
    if (value.is_number_float()) {
        float f = value.get<float>();
        // 500.0 counts as 500 while 99.5 fails the floor test; the 9.2e18 limit keeps the cast
        // within the range of int64_t.
        if (std::isfinite(f) && f >= 1 && f == std::floor(f) && f < 9.2e18f)
            return static_cast<std::int64_t>(f);
    }
    return std::nullopt;
}

}  // namespace

SelectCoin::SelectCoin(engine::ui::Node& screen, const engine::ui::Layout& layout)
    : GenericWindow(screen),
      contentRect(screen.Require("contentRect")),
      coin_bet_cointaner(screen.Require("coin_bet_cointaner")),
      layout_(layout) {
    makeRequest = this;
    _rectTrans.localScale = engine::Vec3::zero();
    engine::ui::Node& icons = screen.Require("CoinIcons");
    icons.active = false;
    for (const auto& icon : icons.children())
        if (icon->image && CoinIcons.size() < kIconCount) CoinIcons.push_back(*icon->image);
    if (CoinIcons.size() < kIconCount) {
        engine::log::Error("SelectCoin: \"CoinIcons\" needs " + std::to_string(kIconCount) +
                           " images");
        screen.Require("CoinIcons/" + std::to_string(CoinIcons.size()));  // the loud failure
    }
    // The widths the row is laid out by, measured once on a copy of the card.
    scrollbar_width = coin_bet_cointaner.sizeDelta.x;
    engine::ui::Node& probe = layout_.Instantiate(kCellTemplate, contentRect);
    float spacing = contentRect.layout ? contentRect.layout->spacing : 0;
    // One card's share of the row, its gap included, which PlaceRow multiplies by the card count.
    scrollobj_width = probe.sizeDelta.x + spacing;
    // The probe goes before real cards arrive, or it would sit in the row as an extra card.
    probe.Destroy();

    SocketEventReceiver::On("BETLISTR", *this, [this](const engine::Json& envelope) {
        ReceivedCoinBetListDataFromServer(envelope);
    });
    SocketEventReceiver::On("CHECKCOINSR", *this, [this](const engine::Json& envelope) {
        Bet_Coin_Check_Resp(SocketEventReceiver::Data(envelope));
    });
}

SelectCoin::~SelectCoin() {
    // Each cell destroys its own node here, while the rest of the window still exists.
    _coin_Cells.clear();
}

void SelectCoin::OnOpenScreen(const std::string& name) {
    GenericWindow::OnOpenScreen(name);
    // The no-data banner belongs to this screen's wait only.
    if (!TennisEventManager::IsScreenFor(screenName(), name)) engine::CancelInvoke(*this, "NoData");
}

void SelectCoin::RequestDataToServer() {
    ShowLoading();
    ServerRequests::Send(ServerRequests::Envelope("BETLIST"));
    // Asking again restarts the wait, so one NoData timer at most is pending.
    engine::CancelInvoke(*this, "NoData");
    engine::Invoke(*this, "NoData", ThresholdSeconds(), [] {
        HideLoading();
        ShowNoData(true);
    });
}

// ---- the stake list -------------------------------------------------------------------

void SelectCoin::ReceivedCoinBetListDataFromServer(const engine::Json& msg) {
    // Any answer ends the wait, even a malformed one; if the screen is shown, CoinInfo then
    // decides about the banner at the end.
    engine::CancelInvoke(*this, "NoData");
    const engine::Json& data = SocketEventReceiver::Data(msg);
    const engine::Json* list = nullptr;
    if (data.is_object())
        if (auto it = data.find("array"); it != data.end() && it->is_array()) list = &*it;
    if (!list) engine::log::Warning("BETLISTR: \"array\" is not a list of stakes; nothing drawn");
    // Repeats of stakes already here are left out; new ones are drawn.
    if (list) {
        // With nothing received yet, [100, 500, 100, 0] gives cards 0 and 1 for 100 and 500; the
        // second 100 is known, and 0 is logged and left out.
        for (const engine::Json& value : *list) {
            std::optional<std::int64_t> stake = StakeOf(value);
            if (!stake) {
                engine::log::Warning("BETLISTR: \"" + engine::json::Print(value) +
                                     "\" is not a stake of whole coins; left out");
                continue;
            }
            bool known = std::any_of(CoinInfo.begin(), CoinInfo.end(),
                                     [&](const StoreContent& c) { return c.coin_Price == *stake; });
            if (known) continue;
            CoinInfo.push_back({false, *stake});
            GenerateCell(static_cast<int>(CoinInfo.size()) - 1, *stake);
        }
    }
    if (!isShown()) return;  // a late list: the cards wait for the screen
    if (GS::Inst) GS::Inst->isCanTouchUI = true;
    if (UIHeader::Inst) UIHeader::Inst->SetActive(true);
    HideLoading();
    ShowNoData(CoinInfo.empty());
}

void SelectCoin::GenerateCell(int index, std::int64_t stake) {
    engine::ui::Node& card = layout_.Instantiate(kCellTemplate, contentRect);
    // Icons repeat after the fifth: the card with index 5 takes icon 0. CoinIcons must not be
    // empty, as its size is the divisor.
    _coin_Cells.push_back(std::make_unique<SelectCoinCell>(
        card, index, stake, CoinIcons[static_cast<size_t>(index) % CoinIcons.size()],
        [this](SelectCoinCell& cell, const std::string& id) { OnCardAction(cell, id); }));
    PlaceRow(index + 1);
}

// The row is centred while it fits the visible area and starts at its left
// edge once it overflows (then it scrolls).
void SelectCoin::PlaceRow(int cards) {
    // With 210 per card and 1000 visible, four cards (840) are centred, and five (1050) start at x
    // -500 with the pivot on the left.
    bool overflows = scrollobj_width * static_cast<float>(cards) >= scrollbar_width;
    contentRect.pivot = overflows ? engine::Vec2{0, 0.5f} : engine::Vec2{0.5f, 0.5f};
    contentRect.anchoredPosition.x = overflows ? -scrollbar_width / 2 : 0;
}

void SelectCoin::RemoveAll() {
    // The cells go first and take their nodes with them; DestroyChildren then clears whatever else
    // the row holds.
    _coin_Cells.clear();
    CoinInfo.clear();
    contentRect.DestroyChildren();
    // An answer still on its way now finds nobody waiting and starts no match.
    awaiting_ = false;
    isCanClick = true;
    engine::CancelInvoke(*this, "CheckTimeOut");
    PlaceRow(0);
}

// ---- choosing a stake ---------------------------------------------------------------------

void SelectCoin::OnCardAction(SelectCoinCell& cell, const std::string& id) {
    if (id != "0") return;
    if (!isCanClick) return;
    isCanClick = false;
    NewPlayStart(static_cast<float>(cell.coin_val));
}

void SelectCoin::NewPlayStart(float stake) {
    if (!std::isfinite(stake) || stake < 0) {
        engine::log::Warning("SelectCoin: no stake to check");
        // Taps come back at once, since no request was sent whose answer could release them.
        isCanClick = true;
        return;
    }
    ShowLoading();
    isCanClick = false;  // until the answer (or the time-out) comes
    awaiting_ = true;
    ServerRequests::Send(ServerRequests::Envelope(
        "CHECKCOINS", {{"coins", static_cast<std::int64_t>(std::llround(stake))}, {"flag", 0}}));
    engine::CancelInvoke(*this, "CheckTimeOut");
    engine::Invoke(*this, "CheckTimeOut", ThresholdSeconds(), [this] {
        engine::log::Info("SelectCoin: no answer to the balance check; the cards take taps again");
        // A reply after this point is ignored; only a new tap or replay asks again.
        awaiting_ = false;
        isCanClick = true;
        HideLoading();
    });
}

int SelectCoin::SetsOfTitle(const std::string& title) {
    // The match is by capital letters anywhere in the title; an empty title, as when there is no
    // dashboard, gives 5.
    if (title.find("ONE") != std::string::npos) return 1;
    if (title.find("THREE") != std::string::npos) return 3;
    return 5;
}

void SelectCoin::Bet_Coin_Check_Resp(const engine::Json& data) {
    // These three steps run for an unexpected answer too, so the indicator and the tap lock do not
    // outlast it.
    HideLoading();
    engine::CancelInvoke(*this, "CheckTimeOut");
    isCanClick = true;
    if (!awaiting_) {
        engine::log::Info("CHECKCOINSR: no balance check is waiting on this screen; ignored");
        return;
    }
    awaiting_ = false;
    GS* gs = GS::Inst;
    if (!gs) return;
    engine::json::FieldReader r(data, "CHECKCOINSR");
    long long coins = 0, betCoins = 0;
    std::string offline;
    // Refusal is the starting value, and an answer with an unreadable field ends below without
    // starting a match.
    bool refused = true;
    if (!r.Get("coins", coins) || !r.Get("betCoins", betCoins) || !r.Get("offline", offline) ||
        !r.Get("flag", refused))
        return;
    if (!refused) {
        const MainDashboard* dash = MainDashboard::Inst;
        std::string title = dash && dash->TossSelectionDetailTxt.text
                                ? dash->TossSelectionDetailTxt.text->value
                                : std::string();
        gs->StartNewMatch(GameMode::Online, SetsOfTitle(title), static_cast<float>(betCoins));
        RemoveAll();
        if (MainDashboard::Inst)
            MainDashboard::Inst->InitTossSelection();
        else
            TennisEventManager::OpenScreen(screen::TossSelection);
        return;
    }
    if (coins > 0) {
        if (MainDashboard::Inst) {
            MainDashboard::Inst->SetNotEnoughCoinText();
            MainDashboard::Inst->OpenBetEnoughScreen();
        }
        return;
    }
    RefusedWithoutCoins();
}

// No coins at all: the store, or while the lobby has none, the not-enough
// dialog that leads there.
void SelectCoin::RefusedWithoutCoins() {
    // Checked here because OnButtonClick would only log a missing store and return, leaving the
    // player without a message.
    bool hasStore = UIHeader::hooks.hasScreen && UIHeader::hooks.hasScreen(screen::Store);
    if (hasStore && UIHeader::Inst) {
        // OnButtonClick ignores calls while this flag is false.
        if (GS::Inst) GS::Inst->isCanTouchUI = true;
        UIHeader::Inst->OnButtonClick(3);
        return;
    }
    if (NotEnought::Inst) NotEnought::Inst->SetLabels(true);
    TennisEventManager::OpenScreen(screen::NotEnough);
}
