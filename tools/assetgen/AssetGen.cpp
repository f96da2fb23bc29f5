// Maps asset file names to their generators and writes the files.
#include "tools/assetgen/AssetGen.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "tools/assetgen/Models.h"
#include "tools/assetgen/Pictures.h"
#include "tools/assetgen/Sound.h"
#include "tools/assetgen/Writer3DS.h"

namespace ukh::assetgen {

namespace {

using TGenerator = std::function<std::vector<std::uint8_t>()>;

// Built once, on the first call; entry order is the order AssetNames reports.
const std::vector<std::pair<std::string, TGenerator>>& Table() {
  static const std::vector<std::pair<std::string, TGenerator>> table = [] {
    std::vector<std::pair<std::string, TGenerator>> t = {
        {"Car_02.3ds", [] { return Write3DS(BuildCar()); }},
        {"Hous.3ds", [] { return Write3DS(BuildHouse()); }},
        {"03.bmp", [] { return EncodeBmp24(DrawCrate()); }},
        {"04.bmp", [] { return EncodeBmp24(DrawCanister()); }},
        {"05.bmp", [] { return EncodeBmp24(DrawHouseWall()); }},
        {"grass.bmp", [] { return EncodeBmp24(DrawGrass()); }},
        {"cube9.bmp", [] { return EncodeBmp24(DrawBoxPlaceholder()); }},
        {"menu_image1.png", [] { return EncodePng(DrawMenuBadge(), true); }},
        {"menu_image2.bmp", [] { return EncodeBmp24(DrawMenuTitle()); }},
        {"menu_image3.png", [] { return EncodePng(DrawMenuRoad(), false); }},
        {"Menu.wav", [] { return EncodeWav16Mono(SynthMenuJingle(), kSampleRate); }},
        {"Track01.wav", [] { return EncodeWav16Mono(SynthTrack(), kSampleRate); }},
    };
    // Each icon lambda captures its own size by value, so it draws at that size whenever it runs
    // later.
    for (int size : kIconSizes)
      t.emplace_back("ukhabitsa-" + std::to_string(size) + ".png",
                     [size] { return EncodePng(DrawIcon(size), true); });
    return t;
  }();
  return table;
}

}  // namespace

// Names copied from the table once, in table order.
const std::vector<std::string>& AssetNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [name, gen] : Table()) n.push_back(name);
    return n;
  }();
  return names;
}

// A linear search by exact name; the generator runs anew on every call, nothing is cached.
std::vector<std::uint8_t> GenerateAsset(const std::string& name) {
  for (const auto& [n, gen] : Table())
    if (n == name) return gen();
  throw std::invalid_argument("unknown asset \"" + name + "\"");
}

// Each asset is generated whole in memory, written to name.tmp beside its target, then renamed
// over the target. A throw stops the loop, and names already written stay in place.
void WriteAssets(const std::string& dir, const std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  // Does nothing when the directory already exists.
  fs::create_directories(dir);
  for (const std::string& name : names) {
    const std::vector<std::uint8_t> data = GenerateAsset(name);
    const fs::path target = fs::path(dir) / name;
    const fs::path temp = fs::path(dir) / (name + ".tmp");
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) throw std::runtime_error("cannot create \"" + temp.string() + "\"");
      out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
      // Closing flushes the buffer, so a write error that only shows at flush is caught here,
      // before the rename.
      out.close();
      if (!out) throw std::runtime_error("cannot write \"" + temp.string() + "\"");
    }
    fs::rename(temp, target);
  }
}

}  // namespace ukh::assetgen
