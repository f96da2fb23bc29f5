// Where the program's data files (models, pictures, sounds) are found: one service, handed to
// whoever reads them (the level's creation step, the window system's pictures, the sound).
// The game's folders are the working directory first (a modder's replacement goes there), then
// the executable's folder (the build tree keeps them beside the programs), then
// ../share/ukhabitsa from it (the installed layout: bin/ and share/ under one prefix).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ukh::platform {

class IAssetFiles {
 public:
  // The file to open for a data file's name, or empty when there is none.
  virtual std::string Find(const std::string& name) const = 0;
  // The message for a name Find does not know, naming where it looked.
  virtual std::string NotFoundMessage(const std::string& name) const = 0;

 protected:
  ~IAssetFiles() = default;
};

inline constexpr const char* cInstalledDataFolder = "../share/ukhabitsa";

// The game's folders, as above.
class TAssetFolders final : public IAssetFiles {
 public:
  // The folders searched, in order, as absolute paths (the installed one normalised); the
  // working directory is the one current at the call.
  std::vector<std::filesystem::path> Folders() const;
  // The first existing regular file of that name in those folders, the working directory's
  // under the name as given; an absolute name only as itself.
  std::string Find(const std::string& name) const override;
  // "Cannot open file "<name>": it is not in <FoldersText>."
  std::string NotFoundMessage(const std::string& name) const override;
  // The folders, for a message: "the working directory /home/u, /usr/games and ...".
  std::string FoldersText() const;
};

}  // namespace ukh::platform
