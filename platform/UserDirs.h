// The user's folders as the desktop names them: where pictures the user asked for (the game's
// screenshots) belong.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

namespace ukh::platform {

// Reads an environment variable; null when it is not set.
using TEnvironmentLookup = std::function<const char*(const char* name)>;

// The pictures folder: $XDG_PICTURES_DIR when set, else the XDG_PICTURES_DIR line of
// user-dirs.dirs in $XDG_CONFIG_HOME (or ~/.config), read as xdg-user-dir reads it ("$HOME/..."
// or an absolute path in double quotes), else ~/Pictures. The folder need not exist yet.
std::string UserPicturesFolder(const TEnvironmentLookup& environment = ::getenv);

}  // namespace ukh::platform
