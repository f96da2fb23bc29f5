// F12 in the game window: the 3D view saved as a PNG file in the user's pictures folder, named
// with the date and time, and the path told on standard output.
#pragma once

#include <string>

#include "engine/render/GLWorldViewer.h"

namespace ukh::game {

// "ukhabitsa-2024-05-01_13-45-07.png" for a local date-time serial (days since 1899-12-30).
std::string ScreenshotFileName(double localDateTime);

// Saves the view's snapshot into `folder`, made if missing, under ScreenshotFileName, or with
// "-2", "-3", ... before ".png" when that file exists already: an earlier shot is never
// replaced. Returns the path written; throws ukh::Exception (no context, a folder or file that
// cannot be written) with a message naming what failed.
std::string SaveScreenshot(TGLWorldViewer& viewer, const std::string& folder, double localDateTime);

}  // namespace ukh::game
