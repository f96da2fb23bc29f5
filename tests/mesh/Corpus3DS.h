// The real 3DS files of the test corpus: every file of assimp's 3DS test models and glmark2's
// models that starts with the 3DS magic (one has no extension), sorted; none when the packages
// (assimp-testmodels, glmark2-data) are not installed.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace ukh::test {

inline std::vector<std::filesystem::path> Corpus3DSFiles() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const char* dir : {"/usr/share/assimp/models/3DS", "/usr/share/glmark2/models"}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      char magic[2] = {};
      if (in.read(magic, 2) && magic[0] == 0x4D && magic[1] == 0x4D) files.push_back(e.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace ukh::test
