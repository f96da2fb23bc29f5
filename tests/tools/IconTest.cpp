// The game's icon as a desktop gets it: a square RGBA PNG at each theme size, transparent
// outside the rounded field, with the car, its windscreen, the crate and the grass still told
// apart by colour at 16 pixels.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/AssetGen.h"

namespace ukh::assetgen {
namespace {

struct TIcon {
  int Size = 0;
  int ColorType = -1;  // from the file's header
  std::vector<std::uint8_t> Rgba;
  const std::uint8_t* At(int x, int y) const { return &Rgba[(std::size_t(y) * Size + x) * 4]; }
};

TIcon DecodeIcon(int size) {
  const std::vector<std::uint8_t> data =
      GenerateAsset("ukhabitsa-" + std::to_string(size) + ".png");
  TIcon icon;
  if (data.size() > 25) icon.ColorType = data[25];  // IHDR's colour type byte
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, data.data(), data.size())) << size;
  EXPECT_EQ(image.width, png_uint_32(size));
  EXPECT_EQ(image.height, png_uint_32(size));
  if (image.width != png_uint_32(size) || image.height != png_uint_32(size)) {
    png_image_free(&image);
    return icon;
  }
  image.format = PNG_FORMAT_RGBA;
  icon.Rgba.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, icon.Rgba.data(), 0, nullptr)) << size;
  icon.Size = size;
  return icon;
}

// What an opaque pixel shows, by hue alone, loosely enough for shading and soft edges.
enum TKind { kPaint, kGlass, kWood, kGrass, kOther, kKinds };
TKind Classify(const std::uint8_t* p) {
  const int r = p[0], g = p[1], b = p[2];
  if (r >= 150 && g * 2 < r && b * 2 < r) return kPaint;
  if (b > r + 20 && b >= g) return kGlass;
  if (r > g && g > b && g * 10 >= r * 5 && g * 10 <= r * 8 && r - b >= 60) return kWood;
  if (g > r + 30 && g > b + 30) return kGrass;
  return kOther;
}

struct TCensus {
  int Count[kKinds] = {};
  double PaintX = 0, PaintY = 0;  // the car's centre, in units of the icon's side
};

TCensus Census(const TIcon& icon) {
  TCensus c;
  for (int y = 0; y < icon.Size; ++y)
    for (int x = 0; x < icon.Size; ++x) {
      if (icon.At(x, y)[3] != 255) continue;
      const TKind k = Classify(icon.At(x, y));
      ++c.Count[k];
      if (k == kPaint) c.PaintX += (x + 0.5) / icon.Size, c.PaintY += (y + 0.5) / icon.Size;
    }
  if (c.Count[kPaint] > 0) c.PaintX /= c.Count[kPaint], c.PaintY /= c.Count[kPaint];
  return c;
}

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

TEST(IconTest, EverySizeIsASquareRgbaPngTransparentOutsideTheField) {
  const std::vector<std::string>& names = AssetNames();
  for (int size : kSizes) {
    const std::string name = "ukhabitsa-" + std::to_string(size) + ".png";
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    const TIcon icon = DecodeIcon(size);
    ASSERT_EQ(icon.Size, size);
    EXPECT_EQ(icon.ColorType, PNG_COLOR_TYPE_RGB_ALPHA) << name;
    const int last = size - 1, mid = size / 2;
    using TPoint = std::pair<int, int>;
    for (const auto& [x, y] : {TPoint{0, 0}, TPoint{last, 0}, TPoint{0, last}, TPoint{last, last}})
      EXPECT_EQ(icon.At(x, y)[3], 0) << name << " corner " << x << "," << y;
    // The middle, and the field's edges just inside the margin.
    const int in = size / 16 + 1;
    for (const auto& [x, y] : {TPoint{mid, mid}, TPoint{mid, in}, TPoint{in, mid}})
      EXPECT_EQ(icon.At(x, y)[3], 255) << name << " at " << x << "," << y;
  }
}

TEST(IconTest, CarCrateAndFieldKeepTheirColoursAndPlacesAtEverySize) {
  const TCensus big = Census(DecodeIcon(256));
  for (int size : kSizes) {
    const TCensus c = Census(DecodeIcon(size));
    const double area = double(size) * size;
    // Shares of the whole icon: blurred or blended shapes would lose their pure colours first.
    EXPECT_GE(c.Count[kPaint], 0.05 * area) << size;
    EXPECT_GE(c.Count[kGlass], std::max(2.0, 0.005 * area)) << size;
    EXPECT_GE(c.Count[kWood], 0.03 * area) << size;
    EXPECT_GE(c.Count[kGrass], 0.4 * area) << size;
    // The car stands where it does in the largest icon, within a pixel of the smallest.
    EXPECT_NEAR(c.PaintX, big.PaintX, 1.0 / 16) << size;
    EXPECT_NEAR(c.PaintY, big.PaintY, 1.0 / 16) << size;
  }
}

}  // namespace
}  // namespace ukh::assetgen
