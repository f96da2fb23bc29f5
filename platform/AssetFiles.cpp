// The data-file search of the game.
#include "platform/AssetFiles.h"

#include <algorithm>

namespace ukh::platform {

namespace fs = std::filesystem;

std::vector<fs::path> TAssetFolders::Folders() const {
  std::vector<fs::path> folders;
  std::error_code ec;
  folders.push_back(fs::current_path(ec));
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) {
    // Started from its own folder, the program has that folder only once.
    for (fs::path folder :
         {exe.parent_path(), (exe.parent_path() / cInstalledDataFolder).lexically_normal()})
      if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
  }
  return folders;
}

std::string TAssetFolders::Find(const std::string& name) const {
  std::error_code ec;
  if (name.empty()) return {};
  if (fs::path(name).is_absolute()) return fs::is_regular_file(name, ec) ? name : std::string();
  // The working directory's copy keeps the name as given, so messages read as the player typed.
  if (fs::is_regular_file(name, ec)) return name;
  const std::vector<fs::path> folders = Folders();
  for (size_t i = 1; i < folders.size(); ++i) {  // the first is the working directory
    const fs::path file = folders[i] / name;
    if (fs::is_regular_file(file, ec)) return file.string();
  }
  return {};
}

std::string TAssetFolders::FoldersText() const {
  const std::vector<fs::path> folders = Folders();
  std::string text;
  for (size_t i = 0; i < folders.size(); ++i) {
    if (i) text += i + 1 == folders.size() ? " and " : ", ";
    if (i == 0) text += "the working directory ";
    text += folders[i].string();
  }
  return text;
}

std::string TAssetFolders::NotFoundMessage(const std::string& name) const {
  return "Cannot open file \"" + name + "\": it is not in " + FoldersText() + ".";
}

}  // namespace ukh::platform
