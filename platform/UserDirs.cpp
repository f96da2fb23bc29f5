// The XDG user folders: the environment, then the user-dirs.dirs file, then the usual name.
#include "platform/UserDirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace ukh::platform {

namespace {

std::string HomeFolder(const TEnvironmentLookup& environment) {
  if (const char* home = environment("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The value of `key` in a user-dirs.dirs file: a line key="$HOME/path" or key="/path". Other
// forms are not allowed there and are skipped, as are comments; the last valid line wins, as
// in the shell that sources the file.
std::optional<std::string> UserDirsEntry(const std::string& file, const std::string& key,
                                         const std::string& home) {
  std::ifstream in(file);
  std::optional<std::string> found;
  std::string line;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size() + 2, key + "=\"") != 0)
      continue;
    const size_t open = start + key.size() + 2;
    const size_t close = line.find('"', open);
    if (close == std::string::npos) continue;
    const std::string value = line.substr(open, close - open);
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
      found = home + value.substr(5);
    else if (!value.empty() && value.front() == '/')
      found = value;
  }
  return found;
}

}  // namespace

std::string UserPicturesFolder(const TEnvironmentLookup& environment) {
  if (const char* dir = environment("XDG_PICTURES_DIR"); dir && *dir == '/') return dir;
  const std::string home = HomeFolder(environment);
  const char* config = environment("XDG_CONFIG_HOME");
  const std::string configHome =
      config && *config == '/' ? std::string(config) : Joined(home, ".config");
  if (auto entry = UserDirsEntry(Joined(configHome, "user-dirs.dirs"), "XDG_PICTURES_DIR", home))
    return *entry;
  return Joined(home, "Pictures");
}

}  // namespace ukh::platform
