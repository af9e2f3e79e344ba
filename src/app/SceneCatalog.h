#pragma once
// The six scenes of the game and what the app does when they open.

#include "app/CommandLine.h"

namespace engine {
class SceneManager;
}

namespace app {

// Registers "Splash", "Loading", "Wait", "Login", "Menu" and "TableTennis".
void RegisterScenes(engine::SceneManager& scenes, const Options& options);

// Where the layouts and other data files are.
std::string AssetsFolder();

}  // namespace app
