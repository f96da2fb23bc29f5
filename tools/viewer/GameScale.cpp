// The car's proportion to a model, from the scales the level document gives the objects that
// load each model file.
#include "tools/viewer/GameScale.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "game/LevelLoader.h"
#include "game/LevelModels.h"

namespace ukh {

namespace {

bool SameFileName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The X scale of the object and its parents as stored ("Scale.Coordinates", 16 bytes of
// single floats); 1 where an entry stores none.
bool FindScale(const game::TLevelEntry& entry, const std::string& object, float parentScale,
               float& scale) {
  float own = 1;
  for (const game::TLevelData& data : entry.Data) {
    const auto* bytes = std::get_if<std::vector<uint8_t>>(&data.Value);
    if (data.Name == "Scale.Coordinates" && bytes && bytes->size() == 16)
      std::memcpy(&own, bytes->data(), sizeof own);
  }
  const float total = parentScale * own;
  if (entry.Name == object) {
    scale = total;
    return true;
  }
  for (const game::TLevelEntry& child : entry.Children)
    if (FindScale(child, object, total, scale)) return true;
  return false;
}

float LevelScale(const game::TLevelDocument& level, const std::string& object) {
  float scale = 1;
  FindScale(level.Scene, object, 1, scale);
  return scale;
}

}  // namespace

std::string GameCarFile() {
  for (const game::TLevelModelFile& m : game::LevelModelFiles())
    if (std::strcmp(m.Object, "Car") == 0) return m.File;
  return "Car_02.3ds";
}

float CarScaleBeside(const std::string& modelFile) {
  const std::string name = std::filesystem::path(modelFile).filename().string();
  for (const game::TLevelModelFile& m : game::LevelModelFiles()) {
    if (!SameFileName(name, m.File)) continue;
    const game::TLevelDocument level = game::EmbeddedLevelDocument();
    const float model = LevelScale(level, m.Object);
    const float car = LevelScale(level, "Car");
    return model > 0 && car > 0 ? car / model : 1;
  }
  return 1;
}

}  // namespace ukh
