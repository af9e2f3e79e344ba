#pragma once
// A buddy's challenge that arrives during a match ("FPRR" outside the
// lobby): a copy of the template "AlertBox" under the overlay with the
// challenger's name and picture, the number of games and the stake. It ends
// itself 10 s (real time) after it opens. Answers, after the click sound:
//   "Accept": the music stops; with enough coins the lobby opens and the
//     dashboard accepts the challenge there; without, the not-enough panel
//     pops in (0.4 s), stays 2.2 s, shrinks (0.4 s) and the alert ends;
//   anything else: online, "CFPR" tells the challenger; the alert ends.
// The alert ends once, whichever comes first (its time-out or its own
// sequence), and nothing of it runs afterwards; one answer per alert.
//
// Template nodes: "loader", "SenderName", "AlertDetail", "Coinvalue",
// "not_Enough", and the buttons "Accept" and "Reject".

#include <string>

#include "engine/Json.h"
#include "match/HUDAlert.h"

class AlertBox : public HUDAlert {
  public:
    static constexpr const char* kTemplate = "AlertBox";
    static constexpr float kLifeSeconds = 10.f;
    static constexpr float kPanelSeconds = 0.4f;
    static constexpr float kPanelHold = 2.2f;

    struct Challenge {
        std::string id, name, picture, sets, coins;
    };
    // The challenge from "FPRR" data ("comp" {"_id", "un", "pp"}, "type",
    // "coins"), read in that order; nullopt (logged) at the first missing field.
    static std::optional<Challenge> Read(const engine::Json& data);

    AlertBox(const engine::ui::Layout& layout, engine::ui::Node& parent, Challenge challenge);

    Challenge challenge;
    engine::ui::Node &loader, &SenderName, &AlertDetail, &Coinvalue, &not_Enough;

    void OnAlertBtnClick(const std::string& arg);
    bool answered() const { return answered_; }

  private:
    void NotEnoughCoins();
    bool answered_ = false;
};
