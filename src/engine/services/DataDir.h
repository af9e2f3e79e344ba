#pragma once
// The game's persistent data folder: preferences, secrets, the device id and the
// cached picture live here. Chosen once, in this order: the folder given on the
// command line (--data-dir), $XDG_DATA_HOME/table-tennis, ~/.local/share/table-tennis.
// The folder is created (owner only) the first time it is asked for.

#include <string>
#include <string_view>

namespace engine {

// The folder, without a trailing slash. Never empty: when no home can be found
// a folder under the working directory is used (and logged).
std::string DataDir();
// The same folder, under the name game code knows it by.
std::string PersistentDataPath();
// A file inside the data folder.
std::string DataFile(std::string_view name);

// Sets the folder (the --data-dir option, tests); "" goes back to the default rule.
void SetDataDir(std::string dir);

}  // namespace engine
