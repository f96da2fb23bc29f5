// ukhabitsa-view --snapshot as a modder runs it, with no display at all: the PNG of the car
// and of the house holds the model's silhouette where an independent projection of its
// extents puts it, in the grey shades of the game's lit default material on the viewer's
// background; a file that cannot be read or written gives its message and status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/viewer/Silhouette.h"

namespace ukh {
namespace {

namespace fs = std::filesystem;

// Scratch files per process: the cases run as processes of their own, side by side, and other
// builds' suites may run on the same machine.
fs::path Scratch(const std::string& stem, const std::string& extension = "") {
  return fs::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + extension);
}

struct TRun {
  int Status = -1;
  std::string Errors;
};

// The viewer with DISPLAY and WAYLAND_DISPLAY taken away, its standard error kept.
TRun RunViewer(const std::string& arguments) {
  const fs::path errors = Scratch("ukh_viewer_snapshot_stderr", ".txt");
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" UKH_VIEWER "' " + arguments +
                              " 2>'" + errors.string() + "'";
  TRun run;
  const int status = std::system(command.c_str());
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errors);
  run.Errors.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(errors);
  return run;
}

TEST(ViewerSnapshot, TheCarAndTheHouseWhereTheProjectionPutsThem) {
  struct TCase {
    const char* File;
    float Yaw, Pitch;
  };
  for (const TCase c :
       {TCase{"Car_02.3ds", 150, 20}, TCase{"Hous.3ds", 30, 35}, TCase{"Car_02.3ds", 270, -10}}) {
    SCOPED_TRACE(c.File);
    const std::string model = std::string(UKH_ASSET_DIR) + "/" + c.File;
    const fs::path png = Scratch("ukh_viewer_snapshot", ".png");
    fs::remove(png);
    char arguments[512];
    std::snprintf(arguments, sizeof arguments,
                  "--snapshot '%s' --size 320x240 --yaw %g --pitch %g '%s'", png.c_str(), c.Yaw,
                  c.Pitch, model.c_str());
    const TRun run = RunViewer(arguments);
    ASSERT_EQ(run.Status, 0) << run.Errors;
    const TSilhouette s = Silhouette(LoadPicture(png.string()));
    fs::remove(png);
    ASSERT_EQ(s.Image.Width, 320);
    ASSERT_EQ(s.Image.Height, 240);

    // The same fit of the same model from the same side, projected by a plain pinhole.
    TModelView view;
    ASSERT_TRUE(view.Open(model));
    view.SetView(c.Yaw, c.Pitch);
    const TRectF box = ProjectedExtents(view, 320, 240);
    ExpectInside(s, box);
    // The model reaches across most of its box's picture, and covers a good part of it.
    EXPECT_GT(s.Width(), 0.8 * box.Width());
    EXPECT_GT(s.Height(), 0.8 * box.Height());
    EXPECT_GT(double(s.Pixels), 0.3 * box.Width() * box.Height());

    // Grey shades of a lit grey material: faces turned differently are lit differently.
    std::set<int> shades;
    long grey = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        const TRGB p = s.At(x, y);
        if (IsBackground(p)) continue;
        grey += IsGrey(p) ? 1 : 0;
        shades.insert(p.G / 16);
      }
    EXPECT_EQ(grey, s.Pixels);
    EXPECT_GE(shades.size(), 4u);
    EXPECT_GT(*shades.rbegin() * 16, 150) << "a face turned to the light is bright";
  }
}

TEST(ViewerSnapshot, FailuresSayWhatAndLeaveNoPicture) {
  const fs::path dir = Scratch("ukh_viewer_snapshot_failures");
  fs::create_directories(dir);
  const fs::path broken = dir / "broken.3ds";
  std::ofstream(broken, std::ios::binary).write("\x4d\x4d\x00\x10\x00\x00", 6);
  const fs::path png = dir / "out.png";
  const std::string car = std::string(UKH_ASSET_DIR) + "/Car_02.3ds";
  struct TCase {
    std::string Arguments;
    int Status;
    std::string Message;
  };
  const TCase cases[] = {
      {"--snapshot '" + png.string() + "' '" + broken.string() + "'", 1, broken.string()},
      {"--snapshot '" + png.string() + "' '" + (dir / "none.3ds").string() + "'", 1, "none.3ds"},
      {"--snapshot '" + (dir / "no/such/folder/out.png").string() + "' '" + car + "'", 1,
       "out.png"},
      {"--snapshot '" + png.string() + "' --size 10 '" + car + "'", 2, "--size wants"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments);
    const TRun run = RunViewer(c.Arguments);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
    EXPECT_FALSE(fs::exists(png));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ukh
