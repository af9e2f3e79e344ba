/*
 * Shows the dialog that tells the player coins or rackets are short, and routes its two buttons to
 * the store or the dashboard. Server events and the bet screen choose the wording through
 * SetLabels, while the screen event shows or hides the dialog by scaling root between one and
 * zero. SetLabels also picks the store's list, so it has to run before the store button is tapped.
 */
#include "lobby/NotEnought.h"

#include "core/GS.h"
#include "core/ScreenNames.h"
#include "core/TennisEventManager.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Node.h"
#include "net/SocketEventReceiver.h"

namespace {
void SetText(engine::ui::Node& node, const char* value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}
void Highlight(int id) {
    if (NotEnought::highlightOption) NotEnought::highlightOption(id);
}
}  // namespace

NotEnought::NotEnought(engine::ui::Node& screen)
    : root(screen),
      Titlelbl(screen.Require("Titlelbl")),
      Desclbl(screen.Require("Desclbl")),
      Desclbl1(screen.Require("Desclbl1")),
      Icon(screen.Require("Icon")) {
    // SetLabels writes through Icon.image without a test, so the component must exist from here
    // on.
    if (!Icon.image) Icon.image.emplace();
    root.localScale = engine::Vec3::zero();
    engine::ui::Handlers::Register(*this, "NotEnought.OnStoreBtnClick",
                                   [this](const std::string&) { OnStoreBtnClick(); });
    engine::ui::Handlers::Register(*this, "NotEnought.OnCancleClick",
                                   [this](const std::string&) { OnCancleClick(); });
    TennisEventManager::OnOpenUIScreen.Subscribe(
        *this, [this](const std::string& name) { OnOpenScreen(name); });
    // "OFR" with no coins: the dialog speaks of coins (the dispatcher opens it).
    SocketEventReceiver::On("OFR", *this, [this](const engine::Json&) { SetLabels(true); });
    // "NER" (a tournament without a racket): the dispatcher lets it through
    // outside the match only, the loading indicator already hidden.
    SocketEventReceiver::On("NER", *this, [this](const engine::Json&) {
        // The labels go first, so the dialog does not open with the wording of an earlier coin
        // shortage.
        SetLabels(false);
        TennisEventManager::OpenScreen(kScreenName);
    });
}

NotEnought::~NotEnought() = default;

void NotEnought::SetLabels(bool coin) {
    if (setStoreList) setStoreList(coin ? 0 : 1);
    if (coin) {
        SetText(Titlelbl, "Don't Have Enough Coin!!");
        SetText(Desclbl, "You don't have enough coin to play this match");
        SetText(Desclbl1, "You have to buy COINs, tap on store.");
    } else {
        SetText(Titlelbl, "Don't Have Enough Racket!!");
        SetText(Desclbl, "You don't have enough racket to play tournament");
        SetText(Desclbl1, "You have to buy RACKETs, tap on store.");
    }
    // Iconss uses the same index as the store's lists, 0 for coins and 1 for rackets.
    Icon.image->sprite = Iconss[coin ? 0 : 1];
}

// The store's list is not chosen here; that is left to the last SetLabels call.
void NotEnought::OnStoreBtnClick() {
    Highlight(3);
    TennisEventManager::OpenScreen(screen::Store);
}

void NotEnought::OnCancleClick() {
    Highlight(0);
    TennisEventManager::OpenScreen(screen::DashBoard);
}

void NotEnought::OnOpenScreen(const std::string& name) {
    if (!TennisEventManager::IsScreenFor(kScreenName, name)) {
        root.localScale = engine::Vec3::zero();
        return;
    }
    root.localScale = engine::Vec3::one();
    // -1 matches no option in UIHeader::HighLightOption, so none stays lit.
    Highlight(-1);
    if (GS::Inst) GS::Inst->SetPrevMatch(0);
}

bool NotEnought::isShown() const {
    return !engine::ui::IsZeroScale(root.localScale);
}
