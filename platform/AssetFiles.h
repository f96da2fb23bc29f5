// Where the game's data files are found: the working directory first (a modder's replacement
// goes there), then the executable's folder (the build tree keeps them beside the programs),
// then ../share/ukhabitsa from it (the installed layout: bin/ and share/ under one prefix).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ukh::platform {

inline constexpr const char* cInstalledDataFolder = "../share/ukhabitsa";

// The folders searched, in order, as absolute paths (the installed one normalised).
std::vector<std::filesystem::path> AssetFolders();

// The first existing regular file of that name in those folders; an absolute name only as
// itself. Empty when there is none.
std::string FindAsset(const std::string& name);

// The folders searched, for a message: "the working directory /home/u, /usr/games, ...".
std::string AssetFoldersText();

// The message for a data file that is in none of them.
std::string AssetNotFoundMessage(const std::string& name);

}  // namespace ukh::platform
