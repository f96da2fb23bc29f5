// The game's screenshots: the file name from the local date and time, a new file for every
// shot in a folder made when missing, and the picture the view showed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/scene/GLCamera.h"
#include "engine/scene/GLWorld.h"
#include "game/Screenshot.h"
#include "engine/formats/Picture.h"
#include "tests/render/HeadlessViewer.h"

namespace ukh::test {
namespace {

TEST(ScreenshotTest, FileNameFromTheLocalDateAndTime) {
  struct {
    double serial;
    const char* name;
  } const cases[] = {
      {0.0, "ukhabitsa-1899-12-30_00-00-00.png"},
      {45413.5, "ukhabitsa-2024-05-01_12-00-00.png"},
      {45413 + (13 * 3600 + 45 * 60 + 7) / 86400.0, "ukhabitsa-2024-05-01_13-45-07.png"},
      {45351.99999999, "ukhabitsa-2024-02-29_23-59-59.png"},  // never a 24th hour
      {36526.0, "ukhabitsa-2000-01-01_00-00-00.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(game::ScreenshotFileName(c.serial), c.name) << c.serial;
}

TEST(ScreenshotTest, EveryShotIsANewFileWithTheView) {
  TGLWorld scene;
  auto* camera = scene.Objects().AddNewChild<TGLCamera>();
  THeadlessViewer host(32, 24);
  host.Buffer().SetCamera(camera);
  host.Buffer().SetBackgroundColor(0x00336699);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("ukh_screenshot_" + std::to_string(::getpid())) /
                                       "Pictures";
  const double time = 45413.5;

  // No context yet: nothing is written.
  EXPECT_THROW(game::SaveScreenshot(host.Viewer(), folder.string(), time), Exception);
  EXPECT_FALSE(std::filesystem::exists(folder));

  host.CreateWindow();
  const std::string first = game::SaveScreenshot(host.Viewer(), folder.string(), time);
  const std::string second = game::SaveScreenshot(host.Viewer(), folder.string(), time);
  EXPECT_EQ(first, (folder / "ukhabitsa-2024-05-01_12-00-00.png").string());
  EXPECT_EQ(second, (folder / "ukhabitsa-2024-05-01_12-00-00-2.png").string());
  const TRGBAImage picture = LoadPicture(second);
  EXPECT_EQ(picture.Width, 32);
  EXPECT_EQ(picture.Height, 24);
  EXPECT_EQ(picture.Pixels[0], 0x99);
  EXPECT_EQ(picture.Pixels[1], 0x66);
  EXPECT_EQ(picture.Pixels[2], 0x33);

  // A folder that cannot be made is named in the error.
  const std::filesystem::path blocked = folder / first / "sub";
  try {
    game::SaveScreenshot(host.Viewer(), blocked.string(), time);
    ADD_FAILURE() << "saved under a file";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind(blocked.string() + ": cannot be made", 0), 0u)
        << e.what();
  }
  std::filesystem::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace ukh::test
