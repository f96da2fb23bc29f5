// The model viewer under a private Xvfb, as a modder uses it: the game's car drawn in the
// window with the counts ukhabitsa-model-info prints on the status line, a left drag that
// turns the view, a click that names a mesh object, a broken file's error shown (and written
// on standard error) with nothing drawn, then the house loaded after it, and Q to end.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "tests/e2e/E2EHarness.h"

namespace ukh::test {
namespace {

namespace fs = std::filesystem;
using platform::TRGB8;

// The window: an 800 x 600 view above a 74-pixel status area, centred on the screen.
const TRect cWindow = CentredWindow(800, 674);
const TRect cView{cWindow.X, cWindow.Y, 800, 600};
const TRect cStatus1{cWindow.X + 8, cWindow.Y + 604, 784, 24};
const TRect cStatus2{cWindow.X + 8, cWindow.Y + 628, 784, 22};
const TRect cStatusArea{cWindow.X + 8, cWindow.Y + 604, 784, 68};
const std::string cTitle = " - Ukhabitsa model viewer";
// The view's background (0x00302820 as red, green, blue).
const TRGB8 cBackground{0x20, 0x28, 0x30};

std::string ViewerPath() {
  // The installed viewer of an unpacked package can be checked with the same test.
  if (const char* other = std::getenv("UKH_E2E_VIEWER")) return other;
  return UKH_VIEWER_PATH;
}

// What ukhabitsa-model-info (the one beside the viewer) prints for the file: the totals, and
// the distinct material names.
struct TCounts {
  long Meshes = -1, Vertices = -1, Triangles = -1, Materials = -1;
  bool operator==(const TCounts&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TCounts& c) {
  return out << c.Meshes << " meshes, " << c.Vertices << " vertices, " << c.Triangles
             << " triangles, " << c.Materials << " materials";
}

TCounts ModelInfo(const std::string& file, std::set<std::string>* meshNames = nullptr) {
  const std::string command =
      "'" + (fs::path(ViewerPath()).parent_path() / "ukhabitsa-model-info").string() + "' '" +
      file + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  const nlohmann::json info = nlohmann::json::parse(text);
  std::set<std::string> materials;
  for (const auto& mesh : info["meshes"]) {
    if (meshNames) meshNames->insert(mesh["name"].get<std::string>());
    for (const auto& name : mesh["materials"])
      if (!name.get<std::string>().empty()) materials.insert(name.get<std::string>());
  }
  return {info["totals"]["meshes"], info["totals"]["vertices"], info["totals"]["triangles"],
          long(materials.size())};
}

// The counts as read from the status line.
TCounts Read(const std::string& text) {
  TCounts c;
  std::smatch m;
  const std::regex pattern(R"((\d+) meshes, (\d+) vertices, (\d+) triangles, (\d+) materials)");
  if (std::regex_search(text, m, pattern))
    c = {std::stol(m[1]), std::stol(m[2]), std::stol(m[3]), std::stol(m[4])};
  return c;
}

class ViewerE2E : public TE2ETest {};

TEST_F(ViewerE2E, CarDragBrokenFileThenHouse) {
  const std::string car = std::string(UKH_ASSET_DIR) + "/Car_02.3ds";
  const std::string house = std::string(UKH_ASSET_DIR) + "/Hous.3ds";
  fs::create_directories(Artefacts() + "-program");
  // A main chunk that claims 4096 bytes in a file of 6.
  const std::string broken = Artefacts() + "-program/broken.3ds";
  std::ofstream(broken, std::ios::binary).write("\x4d\x4d\x00\x10\x00\x00", 6);
  Start(ViewerPath(), {}, {car, broken, house});

  ASSERT_TRUE(Game->WaitForWindows({"Car_02.3ds" + cTitle}, 20))
      << "no viewer window; stderr: " << Game->Stderr();
  auto drawn = [](const TShot& s) { return s.Share(cView, cBackground) < 0.97; };
  const TShot before = Game->ShotWhen("car", drawn);
  ASSERT_TRUE(drawn(before)) << "the car was not drawn";
  const std::string status = Game->ReadText("car-status", cStatus1);
  EXPECT_EQ(Read(status), ModelInfo(car)) << "status line: " << status;

  // A left drag across the view turns it: the car's pixels change.
  const int cx = cView.X + cView.W / 2, cy = cView.Y + cView.H / 2;
  Game->Drag(cx - 100, cy, cx + 100, cy + 40);
  const TShot turned = Game->ShotWhen(
      "car-turned", [&](const TShot& s) { return Difference(before, s, cView) > 0.02; });
  EXPECT_GT(Difference(before, turned, cView), 0.02);
  EXPECT_TRUE(drawn(turned));

  // A click on the middle of the car names the mesh object there.
  long sx = 0, sy = 0, n = 0;
  for (int y = cView.Y; y < cView.Y + cView.H; ++y)
    for (int x = cView.X; x < cView.X + cView.W; ++x)
      if (!(turned.Pixel(x, y) == cBackground)) sx += x, sy += y, ++n;
  ASSERT_GT(n, 0);
  Game->Click(int(sx / n), int(sy / n));
  std::set<std::string> meshes;
  ModelInfo(car, &meshes);
  std::string clicked;
  for (int attempt = 0; attempt < 20 && clicked.empty(); ++attempt) {
    const std::string line = Game->ReadText("car-clicked", cStatus2);
    std::smatch m;
    if (std::regex_search(line, m, std::regex(R"(clicked: (\w+))"))) clicked = m[1];
  }
  EXPECT_TRUE(meshes.count(clicked)) << "clicked: \"" << clicked << "\"";

  // Page Down: the broken file. Its error in the window and on standard error, nothing drawn.
  Game->Key("Next");
  ASSERT_TRUE(Game->WaitForWindows({"broken.3ds (not loaded)" + cTitle}, 10));
  const TShot empty =
      Game->ShotWhen("broken", [](const TShot& s) { return s.Share(cView, cBackground) == 1.0; });
  EXPECT_EQ(empty.Share(cView, cBackground), 1.0) << "something is drawn for a broken file";
  const std::string error = Game->ReadText("broken-status", cStatusArea);
  EXPECT_NE(error.find("broken.3ds"), std::string::npos) << error;
  EXPECT_NE(error.find("Error"), std::string::npos) << error;
  EXPECT_NE(Game->Stderr().find(broken), std::string::npos) << Game->Stderr();

  // Page Down again: the house, with its counts.
  Game->Key("Next");
  ASSERT_TRUE(Game->WaitForWindows({"Hous.3ds" + cTitle}, 10));
  EXPECT_TRUE(drawn(Game->ShotWhen("house", drawn))) << "the house was not drawn";
  const std::string houseStatus = Game->ReadText("house-status", cStatus1);
  EXPECT_EQ(Read(houseStatus), ModelInfo(house)) << "status line: " << houseStatus;

  Game->Key("q");
  EXPECT_EQ(Game->WaitForExit(5), 0);
}

}  // namespace
}  // namespace ukh::test
