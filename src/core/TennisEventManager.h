#pragma once
// The screen event bus: static events that decouple the lobby's screens from
// each other and from the message dispatcher. Screens subscribe when they are
// enabled and unsubscribe when they are disabled; every subscription is bound
// to its owner's lifetime, so a destroyed screen never receives an event.
// Raising an event nobody listens to does nothing. Main thread only.

#include <string>
#include <string_view>

#include "core/Picture.h"
#include "core/ScreenEvent.h"

class TennisEventManager {
  public:
    // The lobby screen to show: every listening screen shows itself when the
    // name is its own and hides itself otherwise ("None" hides them all).
    static inline ScreenEvent<std::string> OnOpenUIScreen;
    static inline ScreenEvent<Picture> OnUpdateUserIcon;
    static inline ScreenEvent<std::string> OnUpdateUserName;
    static inline ScreenEvent<std::string> OnUpdateCoins;  // the coin balance as text
    static inline ScreenEvent<> OnCheckRejoin;
    static inline ScreenEvent<> OnCheckReMatch;
    static inline ScreenEvent<> OnRematchTimeOut;
    static inline ScreenEvent<std::string> OnDisableCellsPC;
    static inline ScreenEvent<std::string> OnDeSelectCellsPC;
    static inline ScreenEvent<> OnUserPicLoaded;
    static inline ScreenEvent<> OnOppPicLoaded;
    static inline ScreenEvent<bool> OnSetLocalNotification;

    static void OpenScreen(std::string_view scrName);
    static void UpdateUserIcon(const Picture& sprite);
    static void UpdateUserName(std::string_view nm);
    static void UpdateCoins(std::string_view val);
    static void CheckForRejoin();
    static void CheckForReMatch();
    static void RematchTimeOut();
    static void DisableCellPC(std::string_view val);
    static void DeselectCellPC(std::string_view val);
    static void UserPicLoaded();
    static void OppPicLoaded();
    static void SetLocalNotification(bool val);

    // What a screen named `ownName` does with OpenScreen(scrName): true to show
    // itself, false to hide. No screen answers to "None".
    static bool IsScreenFor(std::string_view ownName, std::string_view scrName);

    // Drops every subscriber of every event (tests).
    static void ClearAll();
};
