// Screenshots: the file name from the clock, a free name in the folder, the PNG writer.
#include "game/Screenshot.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/base/Exception.h"
#include "engine/formats/PngWriter.h"

namespace ukh::game {

std::string ScreenshotFileName(double localDateTime) {
  using namespace std::chrono;
  const double day = std::floor(localDateTime);
  // A time a hair below midnight must not round up into a second the day does not have.
  int64_t second = int64_t(std::floor((localDateTime - day) * 86400 + 1e-4));
  if (second > 86399) second = 86399;
  const year_month_day date{sys_days{December / 30 / 1899} + days{int64_t(day)}};
  char name[64];
  std::snprintf(name, sizeof name, "ukhabitsa-%04d-%02u-%02u_%02d-%02d-%02d.png", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(second / 3600),
                int(second / 60 % 60), int(second % 60));
  return name;
}

std::string SaveScreenshot(TGLWorldViewer& viewer, const std::string& folder,
                           double localDateTime) {
  const TRGBAImage picture = viewer.CreateSnapShotBitmap();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw Exception(folder + ": cannot be made (" + ec.message() + ")");
  const std::string name = ScreenshotFileName(localDateTime);
  const std::string stem = name.substr(0, name.size() - 4);
  std::filesystem::path path = std::filesystem::path(folder) / name;
  for (int n = 2; std::filesystem::exists(path, ec) || ec; ++n) {
    if (ec) throw Exception(path.string() + ": cannot be checked (" + ec.message() + ")");
    path = std::filesystem::path(folder) / (stem + "-" + std::to_string(n) + ".png");
  }
  SavePng(picture, path.string());
  return path.string();
}

}  // namespace ukh::game
