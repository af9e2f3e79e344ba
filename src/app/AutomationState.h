#pragma once
// The game as the automation commands see it: the `state` line, texts shown
// outside the UI tree, and the built-in player switch.

#include <string>
#include <vector>

#include "engine/Json.h"

class TableTennisScene;

namespace app {

// One JSON object: scene, GS.gameMode, the match settings, the rally state
// (scores, games, turn, server; during a match the live ball's position,
// velocity and window point, the player's racket and the window's size; the
// ball where the last stroke met it as "strokeBall") and the clock ("clock":
// frames, gameSeconds, unscaledSeconds, realSeconds since the start).
engine::Json StateJson();

std::vector<std::string> ExtraVisibleTexts();

// Turns the built-in player of the local side on or off; it stays on across
// scenes and takes over in every match until switched off.
void SetAutoplay(bool on);
bool AutoplayOn();
// Gives a match that has just opened its built-in player.
void AttachAutoplay(TableTennisScene& match);

}  // namespace app
