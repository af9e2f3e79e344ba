#pragma once
// The click every button of the lobby and the dialogs makes, through the
// process's sound manager (nothing when there is none).

void PlayClickSound();
