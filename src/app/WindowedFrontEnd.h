#pragma once
// The SDL2 + OpenGL front end: a window, its events into the input snapshot,
// the 3D views and the UI drawn every frame, screenshots.

#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/FrontEnd.h"

namespace app {

// nullptr with a reason when no window or GL 3.3 context can be had.
std::unique_ptr<FrontEnd> MakeWindowedFrontEnd(const Options& options, std::string& error);

}  // namespace app
