/*
 * Passes screen and lobby news from whoever calls it to the subscribers of the matching event. The
 * raising methods run the handlers before they return, so a caller continues only after its
 * subscribers have reacted. Text given as a view is first copied into a string, which the handlers
 * receive.
 */
#include "core/TennisEventManager.h"

#include "core/ScreenNames.h"

void TennisEventManager::OpenScreen(std::string_view scrName) {
    OnOpenUIScreen.Raise(std::string(scrName));
}

void TennisEventManager::UpdateUserIcon(const Picture& sprite) {
    OnUpdateUserIcon.Raise(sprite);
}

void TennisEventManager::UpdateUserName(std::string_view nm) {
    OnUpdateUserName.Raise(std::string(nm));
}

void TennisEventManager::UpdateCoins(std::string_view val) {
    OnUpdateCoins.Raise(std::string(val));
}

void TennisEventManager::CheckForRejoin() {
    OnCheckRejoin.Raise();
}
void TennisEventManager::CheckForReMatch() {
    OnCheckReMatch.Raise();
}
void TennisEventManager::RematchTimeOut() {
    OnRematchTimeOut.Raise();
}

void TennisEventManager::DisableCellPC(std::string_view val) {
    OnDisableCellsPC.Raise(std::string(val));
}

void TennisEventManager::DeselectCellPC(std::string_view val) {
    OnDeSelectCellsPC.Raise(std::string(val));
}

void TennisEventManager::UserPicLoaded() {
    OnUserPicLoaded.Raise();
}
void TennisEventManager::OppPicLoaded() {
    OnOppPicLoaded.Raise();
}
void TennisEventManager::SetLocalNotification(bool val) {
    OnSetLocalNotification.Raise(val);
}

// "None" matches no screen, not even one that bears that name, which is how it hides them all.
bool TennisEventManager::IsScreenFor(std::string_view ownName, std::string_view scrName) {
    return scrName != screen::None && ownName == scrName;
}

// The events are listed by hand: a new one must be added here, or its subscribers outlast the
// clearing.
void TennisEventManager::ClearAll() {
    OnOpenUIScreen.Clear();
    OnUpdateUserIcon.Clear();
    OnUpdateUserName.Clear();
    OnUpdateCoins.Clear();
    OnCheckRejoin.Clear();
    OnCheckReMatch.Clear();
    OnRematchTimeOut.Clear();
    OnDisableCellsPC.Clear();
    OnDeSelectCellsPC.Clear();
    OnUserPicLoaded.Clear();
    OnOppPicLoaded.Clear();
    OnSetLocalNotification.Clear();
}
