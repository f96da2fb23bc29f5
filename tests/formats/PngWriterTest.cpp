// PNG encoding: pictures come back through our reader as they were written, with or without
// alpha, and pictures or files that cannot be written are refused with the file's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/formats/Picture.h"
#include "engine/formats/PngReader.h"
#include "engine/formats/PngWriter.h"

namespace ukh::test {
namespace {

using TBytes = std::vector<uint8_t>;

TRGBAImage Picture(int32_t width, int32_t height, TBytes pixels, bool alpha) {
  TRGBAImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels = std::move(pixels);
  image.HasAlpha = alpha;
  return image;
}

TEST(PngWriter, PicturesComeBackAsWritten) {
  // 3 x 2, so that rows are not a multiple of four bytes in RGB.
  const TBytes pixels = {255, 0,  0,  255, 0,  255, 0,  128, 0,   0,   255, 0,
                         10,  20, 30, 40,  50, 60,  70, 255, 200, 100, 50,  1};
  const TRGBAImage rgba = Picture(3, 2, pixels, true);
  const TBytes png = EncodePng(rgba, "rgba.png");
  const TRGBAImage back = DecodePng(png.data(), png.size(), "rgba.png");
  EXPECT_EQ(back.Width, 3);
  EXPECT_EQ(back.Height, 2);
  EXPECT_TRUE(back.HasAlpha);
  EXPECT_EQ(back.Pixels, pixels);

  // Without alpha the file holds RGB only: it reads back opaque, whatever the fourth bytes were.
  const TBytes rgb = EncodePng(Picture(3, 2, pixels, false), "rgb.png");
  const TRGBAImage opaque = DecodePng(rgb.data(), rgb.size(), "rgb.png");
  EXPECT_FALSE(opaque.HasAlpha);
  for (size_t i = 0; i < pixels.size(); ++i)
    EXPECT_EQ(opaque.Pixels[i], i % 4 == 3 ? 255 : pixels[i]) << i;
  EXPECT_LT(rgb.size(), png.size() + 64);
}

TEST(PngWriter, PicturesThatCannotBeWrittenNameTheFile) {
  struct {
    TRGBAImage image;
    const char* message;
  } const cases[] = {
      {Picture(0, 2, {}, false), "out.png: cannot write a picture of 0 x 2 pixels"},
      {Picture(2, -1, {}, false), "out.png: cannot write a picture of 2 x -1 pixels"},
      {Picture(2, 2, TBytes(15), false), "out.png: the picture holds 15 bytes instead of 16"},
      {Picture(5000, 5000, {}, false), "out.png: 5000 x 5000 pixels is too large"},
  };
  for (const auto& c : cases) {
    try {
      EncodePng(c.image, "out.png");
      ADD_FAILURE() << c.message;
    } catch (const EPictureError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(PngWriter, SaveWritesTheFileOrSaysWhyNot) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ukh_png_writer_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "shot.png").string();
  const TRGBAImage image = Picture(1, 1, {1, 2, 3, 255}, false);
  SavePng(image, file);
  SavePng(Picture(1, 1, {9, 8, 7, 255}, false), file);  // replaces the first
  EXPECT_EQ(LoadPicture(file).Pixels, (TBytes{9, 8, 7, 255}));

  for (const std::string& bad : {(dir / "missing" / "shot.png").string(), dir.string()}) {
    try {
      SavePng(image, bad);
      ADD_FAILURE() << bad;
    } catch (const EPictureError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(bad + ": cannot be written (", 0), 0u) << e.what();
    }
  }
  // A picture refused by the encoder creates no file.
  EXPECT_THROW(SavePng(Picture(2, 2, TBytes(3), false), (dir / "none.png").string()),
               EPictureError);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ukh::test
