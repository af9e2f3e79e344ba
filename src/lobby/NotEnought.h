#pragma once
// The not-enough dialog (NotEnought::Inst, screen name "NotEnough"): a match
// or a tournament that cannot be paid sends the player to the store. Set to
// coins by "OFR" with no coins, a refused bet with no coins and the
// dashboard's start-up; set to rackets and opened by "NER".
// Opening it highlights no header option and clears the unfinished-match
// marker; any other screen hides it.
//
// Nodes (below "NotEnough"): "Titlelbl", "Desclbl", "Desclbl1", "Icon"; the
// buttons are bound to "NotEnought.OnStoreBtnClick" and "NotEnought.OnCancleClick".

#include <functional>
#include <string>

#include "engine/Object.h"

namespace engine::ui {
class Node;
}

class NotEnought : public engine::Object, public engine::Singleton<NotEnought> {
  public:
    static constexpr const char* kScreenName = "NotEnough";

    explicit NotEnought(engine::ui::Node& screen);
    ~NotEnought() override;

    engine::ui::Node& root;
    engine::ui::Node &Titlelbl, &Desclbl, &Desclbl1, &Icon;
    std::string Iconss[2] = {"icon/coin", "icon/racket"};

    void SetLabels(bool coin);
    void OnStoreBtnClick();
    void OnCancleClick();
    void OnOpenScreen(const std::string& name);
    bool isShown() const;

    // The store's list to open on (Store.StoreListIndex: 0 coins, 1 rackets)
    // and the header's highlight, set by the lobby.
    static inline std::function<void(int)> setStoreList;
    static inline std::function<void(int)> highlightOption;
};
